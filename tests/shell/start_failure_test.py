"""A program whose built-in configuration cannot be made reports it and exits with status 101,
whatever its command line. Usage: start_failure_test.py FAILING_PROGRAM"""

import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = sys.argv[1]
CONTEXT_FAILED = "the generated application context failed during its creation"


class StartFailureTest(unittest.TestCase):
    def test_a_failed_context_gives_its_report_one_line_and_status_101(self):
        with tempfile.TemporaryDirectory() as home:
            env = {**os.environ, "HOME": home, "XDG_DATA_HOME": home, "GSETTINGS_BACKEND": "memory"}
            env.pop("DISPLAY", None)
            for args in ([], ["--automation", "--help"]):
                with self.subTest(args=args):
                    run = subprocess.run([PROGRAM, *args], env=env, capture_output=True, text=True, timeout=60)
                    self.assertEqual(run.returncode, 101)
                    self.assertEqual(run.stdout, "")
                    lines = run.stderr.splitlines()
                    self.assertEqual(len(lines), 2, run.stderr)
                    self.assertEqual(lines[0], "thread 'app-context-gen' failed: the context could not be made")
                    self.assertEqual(lines[1], CONTEXT_FAILED)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
