"""Terminal output in the real main window while its page is held busy, against OpenSSH's sshd on
loopback: the reader stops reading until the page has written what it has, the page's terminal
loses nothing, and the output goes on in order once the page is free.
Usage: terminal_flow_test.py PROGRAM X_HELPER SSHD_FIXTURE"""

import os
import shutil
import sys
import tempfile
import time
import unittest

from main_window import Login, MainWindow
from shell_fixture import ENTER, Display, Driver, ProgramEnvironment, wait_until
from sshd_fixture import SshServer

PROGRAM, X_HELPER, SSHD_FIXTURE = sys.argv[1:4]
LINES = 200_000
BUSY_SECONDS = 5

LINE_BYTES = 99
# Prints numbered, coloured lines of LINE_BYTES in pieces, noting after each piece how many bytes have gone.
GENERATOR = """
import os
import sys
lines, progress = int(sys.argv[1]), sys.argv[2]
out, written, piece = sys.stdout.buffer, 0, []
for n in range(lines):
    piece.append(b"%08d \\033[3%dm%s\\033[0m\\n" % (n, n % 8, b"x" * 80))
    if len(piece) == 500 or n == lines - 1:
        data = b"".join(piece)
        out.write(data)
        out.flush()
        written += len(data)
        piece = []
        with open(progress + ".new", "w") as note:
            note.write(str(written))
        os.replace(progress + ".new", progress)
"""

# Follows the numbered lines in the events that reach the page, and what xterm.js throws away.
CHECK_LINES = """
    const check = window.flowCheck = {next: 0, wrong: [], discarded: 0};
    const discarded = text => { if (/discarded/.test(String(text))) check.discarded++; };
    window.addEventListener('error', e => discarded(e.message));
    window.addEventListener('unhandledrejection', e => discarded(e.reason?.message ?? e.reason));
    const decoder = new TextDecoder();
    let rest = '';
    window.addEventListener('termwick-shell-event', e => {
        const d = e.detail;
        if (!d.name.startsWith('ssh-data-')) return;
        const bytes = d.bytes !== undefined ? Uint8Array.fromBase64(d.bytes) : Uint8Array.from(JSON.parse(d.payload));
        const lines = (rest + decoder.decode(bytes, {stream: true})).split('\\n');
        rest = lines.pop();
        for (const line of lines) {
            const numbered = /^(\\d{8}) \\x1b\\[3\\dmx{80}\\x1b\\[0m\\r$/.exec(line);
            if (!numbered) continue;
            if (Number(numbered[1]) !== check.next && check.wrong.length < 10) check.wrong.push([check.next, numbered[1]]);
            check.next = Number(numbered[1]) + 1;
        }
    });
    return null"""


def setUpModule():
    global display, server
    display = Display()
    server = SshServer(SSHD_FIXTURE)


def tearDownModule():
    server.close()
    display.close()


class TerminalFlowTest(unittest.TestCase):
    def setUp(self):
        self.environment = ProgramEnvironment(display)
        self.driver = Driver(self.environment)
        self.window = MainWindow(self.driver.url, PROGRAM, X_HELPER, self.environment.env)
        self.folder = tempfile.mkdtemp(prefix="termwick-flow-")
        os.chmod(self.folder, 0o777)  # the server's user notes its progress here

    def tearDown(self):
        self.window.close()
        self.driver.close()
        self.environment.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def progress(self):
        try:
            with open(os.path.join(self.folder, "progress")) as note:
                return int(note.read() or 0)
        except FileNotFoundError:
            return 0

    def test_a_busy_page_makes_the_reader_wait_and_loses_nothing(self):
        window = self.window
        generator = os.path.join(self.folder, "numbered_lines.py")
        with open(generator, "w") as script:
            script.write(GENERATOR)
        os.chmod(generator, 0o644)
        window.connect(server, Login.by_password(server.password))
        window.run(CHECK_LINES)
        progress = os.path.join(self.folder, "progress")
        window.type(f"stty -echo; python3 {generator} {LINES} {progress}; stty echo" + ENTER)
        wait_until(lambda: self.progress() > 2_000_000, "the stream under way")

        # The page's script thread is held; nothing here may ask the page anything meanwhile.
        window.run("setTimeout(() => { const end = performance.now() + arguments[0]; while (performance.now() < end); }, 0);"
                   " return null", BUSY_SECONDS * 1000)
        time.sleep(1.5)
        held_from = self.progress()
        time.sleep(BUSY_SECONDS - 2.5)
        held_to = self.progress()
        self.assertLess(held_to - held_from, 1_000_000, "the server went on writing while the page wrote nothing")

        last = f"{LINES - 1:08d} xxxxxxxxxx"
        wait_until(lambda: window.run("return window.flowCheck.next") == LINES, "every line in the page", seconds=120)
        window.wait_for_rows(lambda rows: any(r.startswith(last) for r in rows), "the last line on the screen")
        check = window.run("return window.flowCheck")
        self.assertEqual(check["wrong"], [], "lines out of order or missing (expected, seen)")
        self.assertEqual(check["discarded"], 0, "writes the terminal threw away")
        self.assertEqual(self.progress(), LINES * LINE_BYTES)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
