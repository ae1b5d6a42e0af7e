"""The X helper that the window tests look at the screen with, where the screen changes under it:
a window that the window manager still lists but that has closed (a box being closed) is not
counted, and the helper does not fail.
Usage: x_helper_test.py X_HELPER"""

import os
import signal
import subprocess
import sys
import unittest

from shell_fixture import Display, wait_until

X_HELPER = sys.argv[1]
TITLE = "x_helper test window"


def process_state(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


class ClosedWindowTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)
        self.env = {**os.environ, "DISPLAY": self.display.name}

    def run_helper(self, *args):
        done = subprocess.run([X_HELPER, *args], env=self.env, capture_output=True, text=True, timeout=20)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def root_property(self, name):
        return subprocess.run(["xprop", "-root", name], env=self.env, capture_output=True, text=True,
                              timeout=20).stdout

    def test_a_listed_window_that_has_closed_is_not_counted(self):
        window = subprocess.Popen(["xmessage", "-title", TITLE, "closing"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(window.wait, 20)
        self.addCleanup(window.kill)
        wait_until(lambda: self.run_helper("count", TITLE).strip() == "1", "the window")

        # A stopped window manager keeps the window in its list after the window has gone.
        manager = self.display.window_manager
        manager.send_signal(signal.SIGSTOP)
        self.addCleanup(manager.send_signal, signal.SIGCONT)
        wait_until(lambda: process_state(manager.pid) == "T", "the window manager stopped")
        listed = self.root_property("_NET_CLIENT_LIST")
        window.kill()
        window.wait(timeout=20)
        self.assertEqual(self.root_property("_NET_CLIENT_LIST"), listed, "the list still names the closed window")

        self.assertEqual(self.run_helper("count", TITLE).strip(), "0")
        self.assertEqual(self.run_helper("popups").strip(), "0")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
