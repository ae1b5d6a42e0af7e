"""Drives the shell's test program through WebDriver under a private X display.
Usage: shell_webdriver_test.py PROGRAM X_HELPER OUTPUT_FOLDER SSHD_FOR_SCRIPTS"""

import os
import subprocess
import sys
import tempfile
import unittest

from shell_fixture import SCREEN_HEIGHT, SCREEN_WIDTH, WebDriverError, start_desktop, stop_desktop, wait_until
from sshd_fixture import SshServer

PROGRAM, X_HELPER, OUTPUT, SSHD_FOR_SCRIPTS = sys.argv[1:5]
display = environment = driver = server = None


def setUpModule():
    global display, environment, driver, server
    display, environment, driver = start_desktop()
    server = SshServer(SSHD_FOR_SCRIPTS)


def tearDownModule():
    server.close()
    stop_desktop(display, environment, driver)


def x_helper(*args):
    return subprocess.run([X_HELPER, *args], env=environment.env, check=True, capture_output=True,
                          text=True).stdout


def window_managed(title):
    """Whether the window manager has put a frame on a window of that title yet."""
    return subprocess.run([X_HELPER, "frame", title], env=environment.env, capture_output=True).returncode == 0


class ProgramTest(unittest.TestCase):
    """Each test gets the program started afresh."""

    def setUp(self):
        self.session = driver.session(PROGRAM)

    def tearDown(self):
        self.session.close()

    def assertAnswered(self, outcome, value):
        self.assertEqual(outcome, {"ok": True, "value": value})

    def assertRejected(self, outcome, text):
        self.assertEqual(outcome, {"ok": False, "value": text})

    def assertRefused(self, outcome, command):
        self.assertFalse(outcome["ok"], outcome)
        self.assertTrue(outcome["value"].startswith(f"{command} not allowed: "), outcome)

    def open_window(self, label):
        """Opens a window on the test page and switches the session to it."""
        before = set(self.session.window_handles())
        self.assertAnswered(self.session.call("shell:window.create", {
            "label": label, "url": "/index.html", "title": label, "width": 700, "height": 500,
            "minWidth": 400, "minHeight": 300, "decorations": False, "center": True, "resizable": True}), None)
        handles = wait_until(lambda: set(self.session.window_handles()) - before, f"the window {label}")
        self.session.switch_to(handles.pop())
        self.session.wait_for_page()


class MainWindowTest(ProgramTest):
    def test_opens_frameless_centred_at_its_size_and_keeps_its_minimum(self):
        rect = wait_until(lambda: (r := self.session.rect())["width"] == 1400 and r, "the window's size")
        self.assertEqual((rect["width"], rect["height"]), (1400, 900))
        self.assertEqual((rect["x"], rect["y"]), ((SCREEN_WIDTH - 1400) // 2, (SCREEN_HEIGHT - 900) // 2))
        self.assertEqual(x_helper("frame", "Termwick").split(), ["0", "0", "0", "0"])
        x_helper("screenshot", os.path.join(OUTPUT, "main-window.png"))

        smaller = self.session.set_rect(width=500, height=400)
        self.assertEqual((smaller["width"], smaller["height"]), (900, 600))

    def test_toggle_maximize_maximises_and_restores(self):
        self.assertAnswered(self.session.call("shell:window.toggle_maximize"), None)
        wait_until(lambda: self.session.rect()["width"] == SCREEN_WIDTH, "the maximised window")
        self.assertAnswered(self.session.call("shell:window.toggle_maximize"), None)
        wait_until(lambda: self.session.rect()["width"] == 1400, "the restored window")


class CommandTest(ProgramTest):
    def test_answers_and_rejections_reach_the_page_unchanged(self):
        cases = [
            ("test_echo", {"text": "ünïcødé \"quoted\""}, True, {"text": "ünïcødé \"quoted\""}),
            ("test_fail", {"text": "Failed to connect: ünïcødé \"cause\"\n"}, False,
             "Failed to connect: ünïcødé \"cause\"\n"),
            ("ssh_is_connected", {"connectionId": "no-such-id"}, True, False),
            ("ssh_write", {"connectionId": "no-such-id", "data": [1, 2]}, False, "Connection not found"),
            ("no_such_command", {}, False, "command no_such_command not found"),
            ("SSH_WRITE", {}, False, "command SSH_WRITE not found"),
            ("shell:window.no_such", {}, False, "shell:window.no_such not allowed: not granted by the capability"),
            ("test_fail", {}, False, "invalid args `text` for command `test_fail`: expected a string"),
            ("shell:window.set_focus", {"label": 7}, False,
             "invalid args `label` for command `shell:window.set_focus`: expected a string"),
        ]
        for command, args, ok, value in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(self.session.call(command, args), {"ok": ok, "value": value})

    def test_program_commands_reject_bad_arguments_with_the_shell_text(self):
        outcome = self.session.call("ssh_write", {"connectionId": 5, "data": []})
        self.assertFalse(outcome["ok"])
        self.assertTrue(outcome["value"].startswith("invalid args `connectionId` for command `ssh_write`: "), outcome)

    def test_events_from_a_thread_arrive_in_order(self):
        count = 500
        self.session.run("return shellTest.record('test-sequence')")
        self.assertAnswered(self.session.call("test_emit_from_thread", {"event": "test-sequence", "count": count}),
                            None)
        wait_until(lambda: self.session.run("return shellTest.received.length") >= count, "the events")
        received = self.session.run("return shellTest.received")
        self.assertEqual(received, [{"name": "test-sequence", "payload": i} for i in range(count)])

    def test_event_names_outside_the_alphabet_are_dropped(self):
        self.session.run("return shellTest.record('bad name')")
        self.session.run("return shellTest.record('good-name')")
        self.session.call("test_emit_from_thread", {"event": "bad name"})
        self.session.call("test_emit_from_thread", {"event": "good-name"})
        wait_until(lambda: self.session.run("return shellTest.received.length") >= 1, "the event")
        self.assertEqual(self.session.run("return shellTest.received"), [{"name": "good-name", "payload": 0}])


class CapabilityTest(ProgramTest):
    def test_shell_commands_follow_the_window_label(self):
        self.assertAnswered(self.session.call("shell:window.list"), ["main"])
        self.open_window("file-explorer-x")
        self.assertAnswered(self.session.call("shell:window.list"), ["file-explorer-x", "main"])

        self.open_window("other")
        self.assertRefused(self.session.call("shell:window.list"), "shell:window.list")
        self.assertRefused(self.session.call("shell:dialog.message", {"message": "m"}), "shell:dialog.message")
        self.assertAnswered(self.session.call("test_echo", {"a": 1}), {"a": 1})
        self.assertAnswered(self.session.call("ssh_is_connected", {"connectionId": "x"}), False)
        self.assertRejected(self.session.call("sftp_get_home", {"connectionId": "x"}), "Connection not found")

    def test_a_taken_label_is_refused(self):
        self.open_window("file-explorer-x")
        outcome = self.session.call("shell:window.create", {"label": "main", "url": "/index.html"})
        self.assertRejected(outcome, 'a window with the label "main" already exists')
        self.assertAnswered(self.session.call("shell:window.list"), ["file-explorer-x", "main"])

    def test_window_creation_takes_only_embedded_pages(self):
        for url in ["https://127.0.0.1/", "file:///etc/passwd", "//evil/index.html", "index.html"]:
            with self.subTest(url=url):
                outcome = self.session.call("shell:window.create", {"label": "file-explorer-y", "url": url})
                self.assertRejected(outcome, f'the page "{url}" is not one of the application\'s pages')

    def test_the_key_value_store_grants_nothing(self):
        for command in ["shell:store.get", "shell:store.set", "shell:store.load"]:
            with self.subTest(command=command):
                self.assertRefused(self.session.call(command, {"key": "k"}), command)

    def test_the_link_scope_admits_only_web_mail_and_phone_addresses(self):
        for url in ["file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/", "HTTP//x", "data:text/html,x"]:
            with self.subTest(url=url):
                self.assertRefused(self.session.call("shell:opener.open_url", {"url": url}), "shell:opener.open_url")


class DialogAndFileTest(ProgramTest):
    def choose_in_save_dialog(self, path):
        """Opens the save dialog proposing the path and accepts it, which makes the path writable."""
        self.session.run("window.saved = shellTest.settle(shellTest.shell.dialog.save("
                         "{title: 'Save file', defaultPath: arguments[0]})); return null", path)
        # The name field has the focus: Return accepts the proposed path.
        wait_until(lambda: window_managed("Save file"), "the save dialog")
        x_helper("key", "Return")
        self.assertAnswered(self.session.run("return window.saved"), path)

    def test_a_file_can_be_written_only_where_the_save_dialog_chose(self):
        folder = tempfile.mkdtemp(dir=environment.folder)
        chosen = os.path.join(folder, "download.bin")
        other = os.path.join(folder, "other.bin")
        write = lambda path: self.session.call("shell:fs.write_file", {"path": path, "data": [0, 1, 255]})
        self.assertRefused(write(chosen), "shell:fs.write_file")

        self.choose_in_save_dialog(chosen)
        self.assertAnswered(write(chosen), None)
        with open(chosen, "rb") as written:
            self.assertEqual(written.read(), bytes([0, 1, 255]))
        self.assertRefused(write(other), "shell:fs.write_file")
        self.assertRefused(write(chosen + "/../download.bin"), "shell:fs.write_file")
        self.assertFalse(os.path.exists(other))

    def test_every_byte_value_goes_up_comes_down_and_is_written_unchanged(self):
        every = bytes(255 - i % 256 for i in range(3 * 256))
        remote = os.path.join(server.home, f"termwick-bytes-{os.getpid()}")
        self.assertAnswered(self.session.call("sftp_connect", server.connect_arguments("bytes")), None)

        cases = [
            ("a Uint8Array", "Uint8Array.from(arguments[1])", every),
            ("a view into a larger buffer", "new Uint8Array([7, ...arguments[1], 7]).subarray(1, -1)", every),
            ("a list of numbers", "arguments[1]", every),
            ("nothing", "new Uint8Array(0)", b""),
        ]
        for case, data, expected in cases:
            with self.subTest(case):
                self.assertAnswered(self.session.run(
                    f"return shellTest.settle(shellTest.files.sftpUpload('bytes', arguments[0], {data}))",
                    remote, list(expected)), None)
                with open(remote, "rb") as uploaded:
                    self.assertEqual(uploaded.read(), expected)
        self.assertRejected(self.session.run(
            "return shellTest.settle(shellTest.files.sftpUpload('bytes', arguments[0], [1, 256]))", remote),
            "invalid args `data` for command `sftp_upload`: "
            "invalid value: an array with an element that is not an integer from 0 to 255")

        with open(remote, "wb") as original:
            original.write(every)
        downloaded = self.session.run("""
            return shellTest.files.sftpDownload('bytes', arguments[0]).then((bytes) => {
              window.downloaded = bytes;
              return {isBytes: bytes instanceof Uint8Array, values: Array.from(bytes)};
            });""", remote)
        self.assertEqual(downloaded, {"isBytes": True, "values": list(every)})

        chosen = os.path.join(tempfile.mkdtemp(dir=environment.folder), "download.bin")
        self.choose_in_save_dialog(chosen)
        self.assertAnswered(self.session.run(
            "return shellTest.settle(shellTest.shell.writeFile(arguments[0], window.downloaded))", chosen), None)
        with open(chosen, "rb") as written:
            self.assertEqual(written.read(), every)
        os.remove(remote)

    def test_alert_returns_at_once_and_confirm_answers_later(self):
        # The boxes take the application's name as their title, like the main window.
        boxes_shown = lambda count: lambda: int(x_helper("count", "Termwick")) == 1 + count
        self.assertEqual(self.session.run("alert('shown natively'); return 'returned'"), "returned")
        wait_until(boxes_shown(1), "the message box")
        x_helper("key", "Return")
        wait_until(boxes_shown(0), "the message box to close")

        self.assertTrue(self.session.run("window.answer = confirm('Close?'); return window.answer instanceof Promise"))
        wait_until(boxes_shown(1), "the question")
        x_helper("key", "Return")  # the default answer is yes
        self.assertTrue(self.session.run("return window.answer"))
        self.session.run("window.answer = confirm('Close?'); return null")
        wait_until(boxes_shown(1), "the question")
        x_helper("key", "Escape")
        self.assertFalse(self.session.run("return window.answer"))


def running_programs():
    """The process ids of the test program that are running now."""
    program = os.path.realpath(PROGRAM)
    found = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == program:
                found.append(int(entry))
        except OSError:
            pass
    return found


class LifetimeTest(unittest.TestCase):
    def test_closing_the_last_window_ends_the_process_while_a_native_thread_runs(self):
        session = driver.session(PROGRAM)
        try:
            self.assertEqual(len(running_programs()), 1)
            session.call("test_emit_from_thread", {"event": "test-busy", "count": 100000, "intervalMs": 10})
            try:
                session.call("shell:window.close")
            except WebDriverError:
                pass  # the page may go before its answer
            wait_until(lambda: not running_programs(), "the program to end")
        finally:
            session.close()


class RestartTest(unittest.TestCase):
    def test_local_storage_survives_a_restart(self):
        first = driver.session(PROGRAM)
        first.run("localStorage.setItem('termwick-servers', '[\"kept\"]')")
        first.close()
        second = driver.session(PROGRAM)
        try:
            self.assertEqual(second.run("return localStorage.getItem('termwick-servers')"), '["kept"]')
        finally:
            second.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
