"""The file editor in the program's real window under Xvfb, against the fixture's sshd: the code
editor loads from the program's own embedded files, its workers included, and asks for nothing
outside the pages' origin; a file is opened from the explorer column, edited and saved with a real
Ctrl+S, closed with the unsaved-changes question answered both ways; a file that is not UTF-8 asks
before its save. Screenshots in both themes go to the output folder.
Usage: file_editor_window_test.py PROGRAM X_HELPER SSHD_FIXTURE OUTPUT_FOLDER"""

import os
import pwd
import subprocess
import sys
import unittest
import uuid

from main_window import Login, MainWindow
from shell_fixture import start_desktop, stop_desktop, wait_until

# The editor's bound: the characters Monaco hands out whole, three bytes to four characters.
EDITOR_MAX_FILE_BYTES = 256 * 1024 * 1024 // 4 * 3
from sshd_fixture import SshServer

PROGRAM, X_HELPER, SSHD_FIXTURE, OUTPUT = sys.argv[1:5]
PAGES_ORIGIN = "app://main/"

# Notes every address the page asks for from here on: elements with a source, workers, fetches.
RECORD_REQUESTS = """
window.requested = [];
const note = (address) => requested.push(new URL(String(address), document.baseURI).href);
new MutationObserver((changes) => {
  for (const change of changes) {
    for (const node of change.addedNodes) {
      if (node.src) note(node.src);
      if (node.tagName === 'LINK' && node.href) note(node.href);
    }
  }
}).observe(document, { childList: true, subtree: true });
const PageWorker = window.Worker;
window.Worker = class extends PageWorker {
  constructor(address, options) { note(address); super(address, options); }
};
const pageFetch = window.fetch;
window.fetch = (address, options) => { note(address instanceof Request ? address.url : address); return pageFetch(address, options); };
const pageOpen = XMLHttpRequest.prototype.open;
XMLHttpRequest.prototype.open = function (method, address, ...rest) { note(address); return pageOpen.call(this, method, address, ...rest); };
return null;
"""


def setUpModule():
    global display, environment, driver, server
    display, environment, driver = start_desktop()
    server = SshServer(SSHD_FIXTURE)


def tearDownModule():
    server.close()
    stop_desktop(display, environment, driver)


def x_key(chord):
    subprocess.run([X_HELPER, "key", chord], env=environment.env, check=True)


def questions_shown():
    """Native questions open: the windows titled like the application, less the main window."""
    count = subprocess.run([X_HELPER, "count", "Termwick"], env=environment.env, check=True, capture_output=True,
                           text=True).stdout
    return int(count) - 1


class EditorJourneyTest(unittest.TestCase):
    """The editor as the explorer column shows it, on files in the test account's home. One window
    and one connection serve the tests; each leaves the explorer showing."""

    @classmethod
    def setUpClass(cls):
        account = pwd.getpwnam(server.user)
        cls.home = account.pw_dir
        cls.created = []
        cls.names = {}
        for key, suffix, content in (("typed", ".ts", b'let count: number = "three";\n'),
                                     ("notes", ".txt", b"first line\n"),
                                     ("latin1", ".txt", b"caf\xe9 au lait\n")):
            name = f"editor-{uuid.uuid4().hex[:8]}{suffix}"
            path = os.path.join(cls.home, name)
            with open(path, "wb") as file:
                file.write(content)
            os.chown(path, account.pw_uid, account.pw_gid)
            cls.created.append(path)
            cls.names[key] = name
        # Listed larger than the editor takes, without a byte on the disk.
        cls.names["huge"] = f"editor-{uuid.uuid4().hex[:8]}.log"
        huge = os.path.join(cls.home, cls.names["huge"])
        with open(huge, "wb") as file:
            file.truncate(EDITOR_MAX_FILE_BYTES + 1)
        os.chown(huge, account.pw_uid, account.pw_gid)
        cls.created.append(huge)
        # Listed at its own size; the read follows it.
        cls.names["link"] = f"editor-{uuid.uuid4().hex[:8]}-latest.log"
        link = os.path.join(cls.home, cls.names["link"])
        os.symlink(huge, link)
        os.lchown(link, account.pw_uid, account.pw_gid)
        cls.created.append(link)
        cls.window = MainWindow(driver.url, PROGRAM, X_HELPER, environment.env)
        cls.window.run(RECORD_REQUESTS)
        cls.window.connect(server, Login.by_password(server.password))
        cls.window.click(".toolbar-btn[title='Toggle File Explorer']")
        wait_until(lambda: cls.window.exists(".file-explorer-panel .file-item"), "the explorer's listing")

    @classmethod
    def tearDownClass(cls):
        cls.window.close()
        for path in cls.created:
            os.remove(path)

    def tearDown(self):
        if any(error for _, error in self._outcome.result.errors + self._outcome.result.failures):
            self.window.screenshot(OUTPUT, "file-editor-failure")
            print(server.log()[-4000:], file=sys.stderr)

    def on_server(self, name):
        with open(os.path.join(self.home, name), "rb") as file:
            return file.read()

    def open_in_editor(self, name):
        opened = self.window.run("""
            const row = [...document.querySelectorAll('.file-item')]
                .find(row => row.querySelector('.file-name')?.textContent === arguments[0]);
            row?.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
            return row !== undefined""", name)
        self.assertTrue(opened, f"{name} in the listing")
        wait_until(lambda: self.window.exists(".file-editor .monaco-editor .view-lines"), "the code editor")

    def close_unmodified(self):
        self.window.click(".file-editor-btn.close")
        wait_until(lambda: self.window.exists(".file-explorer-panel .file-item"), "the explorer back")

    def editor_text(self):
        return self.window.run("""
            const lines = document.querySelector('.file-editor .view-lines');
            return lines ? lines.innerText.replace(/\\u00a0/g, ' ') : null""")

    def modified(self):
        return self.window.exists(".file-editor-modified")

    def type_at_end(self, keys):
        """Clicks into the code editor, moves to the end of its text and types key by key."""
        self.window.click(".file-editor .monaco-editor .view-lines")
        x_key("Control_L+End")
        for key in keys:
            x_key(key)

    def answer_question(self, chord):
        wait_until(lambda: questions_shown() == 1, "the native question")
        x_key(chord)
        wait_until(lambda: questions_shown() == 0, "the question to close")

    def double_click_row(self, name):
        wait_until(lambda: self.window.run("""
            const row = [...document.querySelectorAll('.file-item')]
                .find(row => row.querySelector('.file-name')?.textContent === arguments[0]);
            row?.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
            return row !== undefined""", name), f"{name} in the listing")

    def load_failure(self):
        wait_until(lambda: self.window.exists(".file-editor-error-full"), "the editor's load failure")
        return self.window.text(".file-editor-error-full p:nth-of-type(2)")

    def test_a_device_or_a_file_too_large_for_the_editor_is_refused_and_the_program_goes_on(self):
        for theme in ("dark", "light"):
            self.window.use_theme(theme)
            self.double_click_row(self.names["huge"])
            self.assertEqual(self.load_failure(), f"Failed to read file: {self.names['huge']} is too large for the "
                                                  "editor (201,326,593 bytes; it opens files of up to 201,326,592 bytes)")
            self.window.screenshot(OUTPUT, f"file-editor-too-large-{theme}")
            self.close_unmodified()
        self.double_click_row(self.names["link"])
        self.assertEqual(self.load_failure(), f"Failed to read file: {self.names['link']} is too large for the "
                                              "editor (more than 192 MB; it opens files of up to 192 MB)")
        self.close_unmodified()
        self.window.use_theme("dark")

        # /dev/zero never ends: it is refused as a device before it is read.
        for _ in range(self.home.count("/")):
            self.window.click(".fe-nav-btn[aria-label=Up]")
            wait_until(lambda: not self.window.exists(".fe-loading"), "the listing")
        wait_until(lambda: self.window.text(".fe-path") == "/", "the root")
        self.double_click_row("dev")
        wait_until(lambda: self.window.text(".fe-path") == "/dev", "/dev")
        self.double_click_row("zero")
        self.assertEqual(self.load_failure(), "Failed to read file: zero is not a regular file")
        self.close_unmodified()

        # The explorer starts again at home, and a file opens as ever.
        self.open_in_editor(self.names["notes"])
        wait_until(lambda: "first line" in (self.editor_text() or ""), "the file's text")
        self.close_unmodified()

    def test_the_code_editor_runs_from_the_embedded_files_only(self):
        self.open_in_editor(self.names["typed"])
        self.assertEqual(self.window.text(".file-editor-lang"), "typescript")
        # The type error's underline comes from the TypeScript worker, itself an embedded file.
        wait_until(lambda: self.window.exists(".file-editor .squiggly-error"), "the TypeScript worker's diagnostics",
                   seconds=40)
        self.close_unmodified()

        # The codicon font is inline in the editor's style sheet; the workers start from blobs of the
        # pages' own origin that load the embedded worker scripts.
        requested = self.window.run("return window.requested")
        for part in (PAGES_ORIGIN + "monaco/vs/loader.js", PAGES_ORIGIN + "monaco/vs/editor/editor.main.js",
                     "blob:" + PAGES_ORIGIN):
            self.assertTrue(any(address.startswith(part) for address in requested), (part, requested))
        self.assertEqual([address for address in requested
                          if not address.startswith((PAGES_ORIGIN, "blob:" + PAGES_ORIGIN))], [])

    def test_edit_save_with_ctrl_s_and_close_answering_both_ways(self):
        name = self.names["notes"]
        self.window.use_theme("dark")
        self.open_in_editor(name)
        wait_until(lambda: "first line" in (self.editor_text() or ""), "the file's text")
        self.assertEqual(self.window.text(".file-editor-lang"), "plaintext")
        self.assertFalse(self.modified())
        self.window.screenshot(OUTPUT, "file-editor-dark")

        self.type_at_end(["m", "o", "r", "e"])
        wait_until(self.modified, "the unsaved mark")
        x_key("Control_L+s")
        wait_until(lambda: self.on_server(name) == b"first line\nmore", "the saved bytes on the server")
        wait_until(lambda: not self.modified(), "the mark to clear")

        # The question's default is Cancel: Return keeps the editor and its text.
        self.type_at_end(["x"])
        wait_until(self.modified, "the unsaved mark")
        self.window.click(".file-editor-btn.close")
        self.answer_question("Return")
        self.assertTrue(self.window.exists(".file-editor"))
        self.assertTrue(self.modified())
        self.assertIn("morex", self.editor_text())

        self.window.click(".file-editor-btn.close")
        self.answer_question("Alt_L+o")
        wait_until(lambda: not self.window.exists(".file-editor"), "the editor to close")
        wait_until(lambda: self.window.exists(".file-explorer-panel .file-item"), "the explorer back")
        self.assertEqual(self.on_server(name), b"first line\nmore")

        self.window.use_theme("light")
        self.open_in_editor(name)
        wait_until(lambda: "more" in (self.editor_text() or ""), "the saved text, read again")
        self.window.screenshot(OUTPUT, "file-editor-light")
        self.close_unmodified()
        self.window.use_theme("dark")

    def test_a_file_that_is_not_utf8_asks_before_its_save(self):
        name = self.names["latin1"]
        self.open_in_editor(name)
        wait_until(lambda: "caf\ufffd au lait" in (self.editor_text() or ""), "the text with a replacement character")
        self.type_at_end(["x"])
        wait_until(self.modified, "the unsaved mark")

        x_key("Control_L+s")
        self.answer_question("Return")
        self.assertTrue(self.modified())
        self.assertEqual(self.on_server(name), b"caf\xe9 au lait\n")

        x_key("Control_L+s")
        self.answer_question("Alt_L+o")
        wait_until(lambda: self.on_server(name) == "caf\ufffd au lait\nx".encode(), "the confirmed save")
        wait_until(lambda: not self.modified(), "the mark to clear")
        self.close_unmodified()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
