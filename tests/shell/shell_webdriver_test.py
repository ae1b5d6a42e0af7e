"""Drives the shell's test program through WebDriver under a private X display.
Usage: shell_webdriver_test.py PROGRAM X_HELPER OUTPUT_FOLDER SSHD_FOR_SCRIPTS [TEST_NAME...]"""

import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

from shell_fixture import (SCREEN_HEIGHT, SCREEN_WIDTH, ArrivalOrder, WebDriverError, cancel_file_chooser,
                           choose_in_file_chooser, open_file_chooser, start_desktop, stop_desktop, wait_until)
from sshd_fixture import SshServer
from process_memory import built_with_address_sanitizer, program_processes, resident_bytes

PROGRAM, X_HELPER, OUTPUT, SSHD_FOR_SCRIPTS = map(os.path.abspath, sys.argv[1:5])
display = environment = driver = server = None


def setUpModule():
    global display, environment, driver, server
    display, environment, driver = start_desktop()
    environment.record_opened_addresses()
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
            ("test_throw", {"text": "no such thing"}, False, "Unexpected failure in test_throw: no such thing"),
            ("test_throw", {}, False, "Unexpected failure in test_throw: an exception of no standard type"),
            ("shell:window.create", {"label": "huge", "url": "/index.html", "width": 1e300}, False,
             "invalid args `width` for command `shell:window.create`: expected a number from 0 to 32767"),
            ("shell:window.create", {"label": "huge", "url": "/index.html", "minHeight": -1}, False,
             "invalid args `minHeight` for command `shell:window.create`: expected a number from 0 to 32767"),
            ("shell:window.create", {"label": "huge", "url": "/index.html", "height": 32768}, False,
             "invalid args `height` for command `shell:window.create`: expected a number from 0 to 32767"),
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
        for url in ["file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/", "HTTP//x", "data:text/html,x",
                    "FILE:///etc/passwd", "JavaScript:alert(1)", "Data:text/html,x", "HTTPX://127.0.0.1/"]:
            with self.subTest(url=url):
                self.assertRefused(self.session.call("shell:opener.open_url", {"url": url}), "shell:opener.open_url")


class DialogAndFileTest(ProgramTest):
    def test_a_file_can_be_written_only_where_the_save_dialog_chose(self):
        # The dialog opens in the program's working folder, the private one.
        chosen = os.path.join(environment.folder, "download.bin")
        other = os.path.join(environment.folder, "other.bin")
        write = lambda path: self.session.call("shell:fs.write_file", {"path": path, "data": [0, 1, 255]})
        self.assertRefused(write(chosen), "shell:fs.write_file")

        self.assertAnswered(self.save_with_return("download.bin"), chosen)
        self.assertAnswered(write(chosen), None)
        with open(chosen, "rb") as written:
            self.assertEqual(written.read(), bytes([0, 1, 255]))
        self.assertRefused(write(other), "shell:fs.write_file")
        self.assertRefused(write(chosen + "/../download.bin"), "shell:fs.write_file")
        self.assertFalse(os.path.exists(other))

    def test_the_save_dialog_offers_only_the_last_part_of_the_proposed_path(self):
        elsewhere = tempfile.mkdtemp(dir=environment.folder)
        for proposed in [os.path.join(elsewhere, "report.txt"), "../../report.txt", "sub/dir/report.txt",
                         "/etc/report.txt"]:
            with self.subTest(proposed=proposed):
                self.assertAnswered(self.save_with_return(proposed), os.path.join(environment.folder, "report.txt"))

    def test_the_save_dialog_offers_no_name_for_a_path_without_one(self):
        for proposed in ["..", "/", "folder/", "."]:
            with self.subTest(proposed=proposed):
                # With no name, Return chooses nothing; Escape then cancels.
                self.assertEqual(self.save_with_return(proposed, then="Escape"), {"ok": True, "value": None})

    def test_the_shell_runs_the_file_chooser_and_keeps_the_picked_files_for_the_page(self):
        # The engine hands a driven window's chooser to the WebDriver session: a window that no
        # session drives, on the test page, sends what is picked in its file input into a folder.
        folder = os.path.join(server.home, f"termwick-picked-{os.getpid()}")
        os.mkdir(folder)
        shutil.chown(folder, server.user, server.user)
        self.addCleanup(shutil.rmtree, folder, True)
        local = f"/tmp/termwick-picked-{os.getpid()}"
        os.mkdir(local)
        self.addCleanup(shutil.rmtree, local, True)
        # The chooser lists by name, the order picked; no common start, which its location field completes.
        text, pipe, every = (f"{number}-{kind}-{os.getpid()}" for number, kind in enumerate(("text", "pipe", "every")))
        contents = {text: "ünïcødé\n".encode(), every: bytes(255 - i % 256 for i in range(3 * 256))}
        for name, data in contents.items():
            with open(os.path.join(local, name), "wb") as file:
                file.write(data)
        os.mkfifo(os.path.join(local, pipe))
        self.assertAnswered(self.session.call("sftp_connect", server.connect_arguments("picked")), None)

        rect = self.session.rect()
        box = self.session.run("const r = document.getElementById('file-picker').getBoundingClientRect();"
                               "return [r.x + 10, r.y + r.height / 2]")
        self.assertAnswered(self.session.call("shell:window.create", {
            "label": "file-explorer-picked", "url": f"/index.html?connection=picked&upload={folder}",
            "width": rect["width"], "height": rect["height"], "center": True, "decorations": False,
            "automation": False}), None)
        self.assertEqual(len(self.session.window_handles()), 1)
        picker = (str(int(rect["x"] + box[0])), str(int(rect["y"] + box[1])))

        arrived = lambda name: os.path.join(folder, name)
        open_file_chooser(X_HELPER, environment.env, picker)
        refusal = arrived(pipe + ".refused")
        with ArrivalOrder(folder) as arrival:
            choose_in_file_chooser(X_HELPER, environment.env, local + "/")
            # The page says when it is done.
            try:
                wait_until(lambda: os.path.exists(arrived(".seconds")) and os.path.getsize(arrived(".seconds")) > 0,
                           "the picked files sent")
            except AssertionError as timeout:
                raise AssertionError(f"{timeout}; the folder holds {os.listdir(folder)}") from None
        with open(refusal) as refused:
            self.assertEqual(refused.read(), f"Cannot upload {pipe}: it is a named pipe; only regular files can be uploaded")
        for name, data in contents.items():
            with open(arrived(name), "rb") as uploaded:
                self.assertEqual(uploaded.read(), data, name)
        self.assertTrue(arrival.follows([text, pipe + ".refused", every]), arrival.batches)

        # A cancel hands nothing over, the last pick's files included.
        for name in os.listdir(folder):
            os.remove(arrived(name))
        open_file_chooser(X_HELPER, environment.env, picker)
        cancel_file_chooser(X_HELPER, environment.env)
        time.sleep(1)
        self.assertEqual(os.listdir(folder), [])

    def save_with_return(self, proposed, then=None):
        """Opens the save dialog with a proposed path, presses Return (and then another key) and
        gives the settled answer."""
        self.session.run("window.saved = shellTest.settle(shellTest.shell.dialog.save("
                         "{title: 'Save file', defaultPath: arguments[0]})); return null", proposed)
        # The name field has the focus: Return accepts the offered name.
        wait_until(lambda: window_managed("Save file"), "the save dialog")
        x_helper("key", "Return")
        if then:
            x_helper("key", then)
        wait_until(lambda: not window_managed("Save file"), "the save dialog to close")
        return self.session.run("return window.saved")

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
        # Read in the page, the bytes cross once; handed on, they stay in the shell.
        downloaded = self.session.run("""
            return shellTest.files.sftpDownload('bytes', arguments[0]).then((held) => held.read()).then((bytes) => {
              window.downloaded = bytes;
              return {isBytes: bytes instanceof Uint8Array, values: Array.from(bytes)};
            });""", remote)
        self.assertEqual(downloaded, {"isBytes": True, "values": list(every)})

        chosen = os.path.join(environment.folder, "every-byte.bin")
        self.assertAnswered(self.save_with_return("every-byte.bin"), chosen)
        for case, data in [("crossing from the page", "window.downloaded"),
                           ("held in the shell", "await shellTest.files.sftpDownload('bytes', arguments[1])")]:
            with self.subTest(case):
                self.assertAnswered(self.session.run(
                    f"return shellTest.settle((async () => shellTest.shell.writeFile(arguments[0], {data}))())",
                    chosen, remote), None)
                with open(chosen, "rb") as written:
                    self.assertEqual(written.read(), every)
        up_again = remote + ".again"
        self.assertAnswered(self.session.run("""
            return shellTest.settle(shellTest.files.sftpDownload('bytes', arguments[0])
                .then((held) => shellTest.files.sftpUpload('bytes', arguments[1], held)))""", remote, up_again), None)
        with open(up_again, "rb") as uploaded:
            self.assertEqual(uploaded.read(), every)
        os.remove(up_again)
        os.remove(remote)

    def test_held_bytes_serve_only_their_window_and_once(self):
        remote = os.path.join(server.home, f"termwick-held-{os.getpid()}")
        with open(remote, "wb") as original:
            original.write(b"held")
        self.addCleanup(os.remove, remote)
        self.assertAnswered(self.session.call("sftp_connect", server.connect_arguments("held")), None)
        chosen = os.path.join(environment.folder, "held.bin")
        self.assertAnswered(self.save_with_return("held.bin"), chosen)
        download = "window.held = await shellTest.files.sftpDownload('held', arguments[0]); return window.held.handle;"
        write_held = ("return shellTest.settle(shellTest.shell.writeFile(arguments[0], "
                      "window.held ?? new shellTest.shell.ShellBytes(arguments[1], 4)))")
        refused = "invalid args `data` for command `shell:fs.write_file`: "
        not_held = " are not held for this window: used up, released, or another window's"

        used = self.session.run(f"return (async () => {{ {download} }})()", remote)
        self.assertAnswered(self.session.run(write_held, chosen), None)
        self.assertRejected(self.session.run(write_held, chosen), f"{refused}the bytes of handle {used}{not_held}")
        forged = 2 ** 53 - 1
        self.assertRejected(self.session.run("window.held = null; " + write_held, chosen, forged),
                            f"{refused}no bytes were ever held under handle {forged}")

        # Another window's handle is refused there, in a command and in a read, and still serves its own.
        held = self.session.run(f"return (async () => {{ {download} }})()", remote)
        main = self.session.current_window()
        self.open_window("other")
        self.assertRejected(self.session.run("window.held = null; " + write_held, chosen, held),
                            f"{refused}the bytes of handle {held}{not_held}")
        self.assertRejected(self.session.run(
            "return shellTest.settle(new shellTest.shell.ShellBytes(arguments[0], 4).read())", held),
            f"the bytes of handle {held}{not_held}")
        self.session.switch_to(main)
        os.remove(chosen)
        self.assertAnswered(self.session.run(write_held, chosen), None)
        with open(chosen, "rb") as written:
            self.assertEqual(written.read(), b"held")

        # A size the machine cannot hold is refused before a transfer starts.
        room = self.session.run("return shellTest.settle(shellTest.shell.ensureRoomFor(2 ** 50))")
        self.assertFalse(room["ok"], room)
        self.assertTrue(room["value"].startswith("Not enough memory for the transfer: it needs 1125899907 MB and "
                                                 "the machine has "), room)

    @unittest.skipIf(built_with_address_sanitizer(PROGRAM), "resident sizes: the sanitizer's quarantine keeps freed memory")
    def test_bytes_a_page_abandons_are_freed_at_once(self):
        size = 96_000_000
        remote = os.path.join(server.home, f"termwick-abandoned-{os.getpid()}")
        with open(remote, "wb") as original:
            original.truncate(size)
        self.addCleanup(os.remove, remote)
        self.assertAnswered(self.session.call("sftp_connect", server.connect_arguments("abandoned")), None)
        # The shell's own process holds the handles' bytes. The web view's processes are left out:
        # what the page itself allocated stays with them after a reload until they collect it.
        processes = program_processes(PROGRAM, under=driver.process.pid, descendants=False)
        self.assertEqual(len(processes), 1, processes)
        resident = lambda: resident_bytes(processes)
        # A first download leaves the session's buffers and the allocator's pools behind it.
        self.assertAnswered(self.session.run(
            "return shellTest.settle(shellTest.files.sftpDownload('abandoned', arguments[0]).then(held => held.release()))",
            remote), None)

        def held_then_freed(case, hold, abandon):
            with self.subTest(case):
                before = resident()
                self.assertAnswered(self.session.run(f"return shellTest.settle((async () => {{ {hold} }})())",
                                                     remote, size), None)
                self.assertGreater(resident() - before, size * 0.25, "the bytes held in the shell")
                abandon()
                wait_until(lambda: resident() - before < size * 0.15, "the abandoned bytes to be freed")

        # The page runs out of memory as it reads the bytes: they go with the failed read.
        held_then_freed("a failed allocation in the page",
                        "window.held = await shellTest.files.sftpDownload('abandoned', arguments[0]); return null",
                        lambda: self.assertRejected(self.session.run(
                            "return shellTest.settle(new shellTest.shell.ShellBytes(window.held.handle, 2 ** 52)"
                            ".read())"), "Not enough memory: the file is too large to hold in memory"))
        # The page stops part-way through sending bytes, and goes: what it sent goes with it.
        held_then_freed("a page gone mid-transfer", """
            const ipc = window.webkit.messageHandlers.ipc;
            const handle = Number(await ipc.postMessage({open: arguments[1]}));
            const piece = new Uint8Array(1 << 20).fill(7).toBase64();
            for (let i = 0; i < 48; i++) await ipc.postMessage({append: handle, base64: piece});
            return null;""", lambda: (self.session.refresh(), self.session.wait_for_page()))
        held_then_freed("a handle the page lets go unread",
                        "window.held = await shellTest.files.sftpDownload('abandoned', arguments[0]); return null",
                        lambda: self.session.run("window.held.release(); return null"))

    def test_alert_returns_at_once_and_confirm_answers_later(self):
        # The boxes take the application's name as their title, like the main window.
        boxes_shown = lambda count: lambda: int(x_helper("count", "Termwick")) == 1 + count
        self.assertEqual(self.session.run("alert('shown natively'); return 'returned'"), "returned")
        wait_until(boxes_shown(1), "the message box")
        x_helper("key", "Return")
        wait_until(boxes_shown(0), "the message box to close")

        self.assertTrue(self.session.run("window.answer = confirm('Close?'); return window.answer instanceof Promise"))
        wait_until(boxes_shown(1), "the question")
        x_helper("key", "Escape")
        self.assertFalse(self.session.run("return window.answer"))

    def test_the_question_answers_yes_only_when_yes_is_chosen(self):
        boxes_shown = lambda count: lambda: int(x_helper("count", "Termwick")) == 1 + count
        # Return takes the default, No: a stray Return must not throw away unsaved work.
        for keys, answer in [("Return", False), ("KP_Enter", False), ("Escape", False), ("Alt_L+y", True),
                             ("Alt_L+n", False)]:
            with self.subTest(keys=keys):
                self.session.run("window.answer = shellTest.shell.dialog.ask('Discard the changes?'); return null")
                wait_until(boxes_shown(1), "the question")
                x_helper("key", keys)
                wait_until(boxes_shown(0), "the question to close")
                self.assertIs(self.session.run("return window.answer"), answer)



def pause(seconds=0.5):
    """Time for the display, the window manager and the page to act on input that must not have
    an effect, before the test looks."""
    time.sleep(seconds)


class PointerTest(ProgramTest):
    """Real pointer input on the frameless main window."""

    def setUp(self):
        super().setUp()
        self.start = wait_until(lambda: (r := self.session.rect())["width"] == 1400 and r, "the window's size")

    def place(self, rect):
        self.session.set_rect(**rect)
        wait_until(lambda: self.session.rect() == rect, "the window back in place")

    def test_edges_and_corners_resize_the_window_down_to_its_minimum(self):
        x, y, width, height = (self.start[key] for key in ("x", "y", "width", "height"))
        cases = [
            # where the drag starts, how far it goes, the cursor there, the rectangle it gives
            ("right edge", (x + width - 2, y + height // 2), (120, 0), "e-resize",
             {"x": x, "y": y, "width": width + 120, "height": height}),
            ("bottom edge", (x + width // 2, y + height - 2), (0, 70), "s-resize",
             {"x": x, "y": y, "width": width, "height": height + 70}),
            ("left edge", (x + 1, y + height // 2), (-60, 0), "w-resize",
             {"x": x - 60, "y": y, "width": width + 60, "height": height}),
            ("top edge", (x + width // 2, y + 1), (0, -40), "n-resize",
             {"x": x, "y": y - 40, "width": width, "height": height + 40}),
            ("bottom-right corner", (x + width - 4, y + height - 4), (90, 50), "se-resize",
             {"x": x, "y": y, "width": width + 90, "height": height + 50}),
            ("top-left corner", (x + 4, y + 4), (-50, -30), "nw-resize",
             {"x": x - 50, "y": y - 30, "width": width + 50, "height": height + 30}),
            ("bottom-right corner past the minimum", (x + width - 4, y + height - 4), (-800, -600), "se-resize",
             {"x": x, "y": y, "width": 900, "height": 600}),
        ]
        for where, (from_x, from_y), (by_x, by_y), cursor, resized in cases:
            with self.subTest(where=where):
                x_helper("move", str(from_x), str(from_y))
                self.assertEqual(x_helper("cursor").strip(), cursor)
                x_helper("drag", str(from_x), str(from_y), str(from_x + by_x), str(from_y + by_y))
                wait_until(lambda: self.session.rect() == resized, f"the window resized from its {where}",
                           seconds=5)
                self.place(self.start)
        # Inside the border the page has the pointer.
        x_helper("move", str(x + 40), str(y + height // 2))
        self.assertNotIn("resize", x_helper("cursor"))

    def test_the_title_bar_moves_the_window_only_while_the_button_is_held(self):
        x, y = self.start["x"], self.start["y"]
        title_x, title_y = x + 300, y + 20
        x_helper("click", str(title_x), str(title_y))
        pause()
        x_helper("move", str(title_x + 200), str(title_y + 100))
        pause()
        # Anything still following the pointer is let go by a click far from the window.
        x_helper("click", "5", "5")
        self.assertEqual(self.session.rect(), self.start)

        x_helper("drag", str(title_x), str(title_y), str(title_x + 150), str(title_y + 60))
        moved = {**self.start, "x": x + 150, "y": y + 60}
        wait_until(lambda: self.session.rect() == moved, "the window dragged by its title bar", seconds=5)

    def test_the_web_views_menu_offers_only_the_clipboard_and_no_reload(self):
        x, y = self.start["x"], self.start["y"]
        background = (x + 600, y + 500)
        x_helper("click", *map(str, background), "3")
        pause()
        self.assertEqual(x_helper("popups").strip(), "0", "a menu on the page's background")

        field = self.session.run("""
            const field = document.getElementById('text-field');
            field.focus(); field.select();
            const box = field.getBoundingClientRect();
            return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)]""")
        x_helper("click", str(x + field[0]), str(y + field[1]), "3")
        wait_until(lambda: x_helper("popups").strip() == "1", "the menu on the selected text")
        x_helper("screenshot", os.path.join(OUTPUT, "text-field-menu.png"))
        x_helper("key", "Escape")
        wait_until(lambda: x_helper("popups").strip() == "0", "the menu to close")

    def test_reload_keys_keep_the_page(self):
        self.session.run("window.kept = 'still here'; return null")
        x_helper("click", str(self.start["x"] + 600), str(self.start["y"] + 500))
        for keys in ["F5", "Control_L+r", "Control_L+Shift_L+r", "Control_L+F5", "Shift_L+F5"]:
            x_helper("key", keys)
        pause(1)
        self.assertEqual(self.session.run("return window.kept"), "still here")


class Recorder(http.server.ThreadingHTTPServer):
    """A web server on loopback that records the paths asked of it, and answers each with a page
    that tries to call a command."""

    def __init__(self):
        self.paths = []
        handler = type("Handler", (http.server.BaseHTTPRequestHandler,), {
            "do_GET": lambda request: self._answer(request),
            "log_message": lambda *args: None,
        })
        super().__init__(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server_address[1]}"
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def _answer(self, request):
        self.paths.append(request.path)
        page = (b"<script>window.webkit.messageHandlers.ipc.postMessage("
                b"JSON.stringify({cmd: 'test_echo', args: {}})).then(() => fetch('/answered'));</script>")
        request.send_response(200)
        request.send_header("Content-Type", "text/html")
        request.send_header("Content-Length", str(len(page)))
        request.end_headers()
        request.wfile.write(page)

    def close(self):
        self.shutdown()
        self.server_close()


class ForeignPageTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.recorder = Recorder()
        self.addCleanup(self.recorder.close)

    def test_pages_from_elsewhere_neither_load_nor_reach_a_command(self):
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(self.recorder.url + "/check") as answer:
            self.assertEqual(answer.status, 200)  # the recorder itself answers
        handles = self.session.window_handles()
        attempts = {
            "/navigation": "location.href = arguments[0] + '/navigation'",
            "/link": """const link = document.createElement('a');
                        link.href = arguments[0] + '/link'; document.body.append(link); link.click()""",
            "/form": """const form = document.createElement('form');
                        form.action = arguments[0] + '/form'; document.body.append(form); form.submit()""",
            "/frame": """const frame = document.createElement('iframe');
                         frame.src = arguments[0] + '/frame'; document.body.append(frame)""",
            "/window": "window.opened = String(window.open(arguments[0] + '/window'))",
            "/blank-window": "window.open(arguments[0] + '/blank-window', '_blank', 'noopener')",
        }
        for path, attempt in attempts.items():
            with self.subTest(path=path):
                self.session.run(attempt + "; return null", self.recorder.url)
        pause(1.5)
        self.assertEqual(self.recorder.paths, ["/check"])
        self.assertEqual(self.session.run("return location.href"), "app://main/index.html")
        self.assertEqual(self.session.run("return window.opened"), "null")
        self.assertEqual(self.session.window_handles(), handles)
        self.assertAnswered(self.session.call("test_echo", {"still": "ours"}), {"still": "ours"})

    def test_links_with_an_allowed_scheme_reach_the_systems_handler(self):
        link = self.session.run("""
            const box = document.getElementById('external-link').getBoundingClientRect();
            return [Math.round(box.x + 5), Math.round(box.y + box.height / 2)]""")
        rect = self.session.rect()
        x_helper("click", str(rect["x"] + link[0]), str(rect["y"] + link[1]))
        wait_until(lambda: environment.opened_addresses() == ["https://127.0.0.1:9/"],
                   "the link at the system's handler")
        for url in ["mailto:someone@127.0.0.1", "tel:+10000000000", "http://127.0.0.1:9/plain",
                    "HTTP://127.0.0.1:9/capitals", "Https://127.0.0.1:9/mixed", "MAILTO:someone@127.0.0.1"]:
            with self.subTest(url=url):
                self.assertAnswered(self.session.call("shell:opener.open_url", {"url": url}), None)
                wait_until(lambda: environment.opened_addresses()[-1:] == [url], f"{url} at the system's handler")
        self.assertEqual(self.session.run("return location.href"), "app://main/index.html")


def running_programs():
    """The process ids of the test program that this test file's desktop runs now (another test
    file may run the same program on a desktop of its own)."""
    program = os.path.realpath(PROGRAM)
    ours = environment.folder.encode()
    found = []
    for entry in os.listdir("/proc"):
        try:
            if not entry.isdigit() or os.readlink(f"/proc/{entry}/exe") != program:
                continue
            with open(f"/proc/{entry}/environ", "rb") as variables:
                if ours in variables.read():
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
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
