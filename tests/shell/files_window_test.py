"""The file explorer in the real window, against the fixture's sshd: browsing, folders, uploads by
picker (the shell's own file chooser, answered with real input) and by a native drop, downloads
through the save dialog, and the explorer window beside its tab. Screenshots of the explorer in both themes go to the output folder.
Usage: files_window_test.py PROGRAM X_HELPER DRAG_SOURCE SSHD_FIXTURE OUTPUT_FOLDER"""

import os
import pwd
import shutil
import subprocess
import sys
import time
import unittest

from shell_fixture import (ENTER, ArrivalOrder, Session, WebDriverError, cancel_file_chooser, choose_in_file_chooser,
                           open_file_chooser, start_desktop, stop_desktop, wait_until)
from main_window import SELECT_ALL_AND_DELETE, Login, MainWindow, Page
from sshd_fixture import SshServer

PROGRAM, X_HELPER, DRAG_SOURCE, SSHD_FIXTURE, OUTPUT = sys.argv[1:6]

TOGGLE_EXPLORER = "Toggle File Explorer"
# Keys of the save dialog's name field that a path of these characters needs.
KEYSYMS = {"/": "slash", ".": "period", "-": "minus"}


def setUpModule():
    global display, environment, driver, server, remote_home, downloads
    display, environment, driver = start_desktop()
    # The save dialog opens in the user's download folder.
    downloads = os.path.join(environment.folder, "Downloads")
    os.makedirs(downloads)
    os.makedirs(environment.env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(environment.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as user_dirs:
        user_dirs.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    server = SshServer(SSHD_FIXTURE)
    remote_home = pwd.getpwnam(server.user).pw_dir


def tearDownModule():
    server.close()
    stop_desktop(display, environment, driver)


def x_helper(*args):
    subprocess.run([X_HELPER, *args], env=environment.env, check=True, capture_output=True)


def type_on_keyboard(text):
    for char in text:
        x_helper("key", KEYSYMS.get(char, char))


class ShellPage(Page):
    """A page that also calls the window shell's commands itself."""

    def call(self, command, args):
        """A command through the window shell's message handler: {"ok": ..., "value": ...}."""
        return self.run("""
            return window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({cmd: arguments[0], args: arguments[1]}))
                .then(text => ({ok: true, value: JSON.parse(text)}), error => ({ok: false, value: error.message}))""",
                        command, args)


class Explorer(ShellPage):
    """The explorer shown in a page: its path, rows, menus and inputs."""

    def path(self):
        return self.text(".fe-path")

    def names(self):
        return self.run("return [...document.querySelectorAll('.file-item .file-name')].map(e => e.textContent)")

    def error(self):
        return self.text(".fe-error span")

    def row(self, name):
        wait_until(lambda: name in self.names(), f"the row {name!r}")
        return self.run("""return [...document.querySelectorAll('.file-item')]
            .find(row => row.querySelector('.file-name')?.textContent === arguments[0])""", name)

    def wait_for_listing(self):
        wait_until(lambda: not self.exists(".fe-loading"), "the listing")

    def pointer(self, element, *buttons_and_clicks):
        """Real pointer input through WebDriver: moves to the element's middle, then presses and
        releases each button given, in order."""
        actions = [{"type": "pointerMove", "origin": element, "x": 0, "y": 0}]
        for button in buttons_and_clicks:
            actions += [{"type": "pointerDown", "button": button}, {"type": "pointerUp", "button": button}]
        self.session._request("POST", self.session.base + "/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}]})

    def open_folder(self, name):
        self.pointer(self.row(name), 0, 0)
        wait_until(lambda: self.path().endswith("/" + name), f"the folder {name!r}")
        self.wait_for_listing()

    def menu(self, name=None):
        """Right-clicks the row, or the list below its rows; answers the items of the menu that opens
        in place of the web view's own, which the page must have suppressed."""
        target = self.row(name) if name else self.session.element(".file-list")
        suppressed = self.run("""
            const target = arguments[0], box = target.getBoundingClientRect();
            return !target.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true,
                button: 2, clientX: box.x + 20, clientY: box.y + 10}))""", target)
        if not suppressed:
            raise AssertionError("the web view's own menu was not suppressed")
        wait_until(lambda: self.exists(".fe-context-menu"), "the context menu")
        return self.run("return [...document.querySelectorAll('.fe-context-menu button')].map(b => b.textContent)")

    def choose(self, item):
        self.session.click(self.run("""return [...document.querySelectorAll('.fe-context-menu button')]
            .find(b => b.textContent === arguments[0])""", item))

    def type_name(self, text):
        field = self.element(".fe-rename-input")
        self.session.send_keys(field, text)

    def reload(self):
        self.click(".fe-nav-btn[aria-label=Reload]")
        self.wait_for_listing()

    def screenshot(self, name):
        self.run("return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(null))))")
        rect = self.session.rect()
        path = os.path.join(OUTPUT, name + ".png")
        subprocess.run([X_HELPER, "screenshot", path, *(str(rect[k]) for k in ("x", "y", "width", "height"))],
                       env=environment.env, check=True)


class ExplorerWindowTest(unittest.TestCase):
    """One program with a file session of the fixture's account; each test opens the explorer
    window for it afresh."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(driver.url, PROGRAM)
        cls.main = ShellPage(cls.session)
        cls.main_handle = cls.session.current_window()
        try:
            wait_until(lambda: cls.main.exists(".app"), "the main page")
            login = {"host": server.host, "port": server.port, "username": server.user, "authType": "password",
                     "password": server.password, "keyPath": None, "passphrase": None}
            answer = cls.main.call("ssh_connect", login)
            if not answer["ok"]:
                raise AssertionError(answer)
            cls.connection = answer["value"]
            answer = cls.main.call("sftp_connect", {"connectionId": cls.connection, **login})
            if not answer["ok"]:
                raise AssertionError(answer)
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        self.work = os.path.join(remote_home, f"explorer-test-{os.getpid()}-{self._testMethodName}")
        os.mkdir(self.work)
        shutil.chown(self.work, server.user, server.user)
        self.addCleanup(shutil.rmtree, self.work, True)
        self.local = os.path.join(environment.folder, f"local-{self._testMethodName}")
        os.mkdir(self.local)
        self.window = self.open_explorer_window(self.connection)
        self.addCleanup(self.close_explorer_window)

    def open_explorer_window(self, connection):
        self.session.switch_to(self.main_handle)
        before = set(self.session.window_handles())
        created = self.main.call("shell:window.create", {
            "label": f"file-explorer-{connection}", "url": f"/fileexplorer.html?connectionId={connection}",
            "title": "File Explorer", "width": 700, "height": 500, "minWidth": 400, "minHeight": 300,
            "decorations": False, "center": True, "resizable": True})
        self.assertTrue(created["ok"], created)
        handle = wait_until(lambda: set(self.session.window_handles()) - before, "the explorer window").pop()
        self.session.switch_to(handle)
        window = Explorer(self.session)
        wait_until(lambda: window.text(".few-title") == f"File Explorer - {remote_home}", "the home folder's listing")
        window.wait_for_listing()
        return window

    def theme(self, page):
        return page.run("return document.documentElement.getAttribute('data-theme')")

    def test_reads_the_theme_once_when_it_opens(self):
        self.assertEqual(self.theme(self.window), "dark")
        self.window.screenshot("explorer-window-dark")
        self.close_explorer_window()
        self.main.run("localStorage.setItem('termwick-theme', 'light')")
        self.window = self.open_explorer_window(self.connection)
        self.assertEqual(self.theme(self.window), "light")
        self.window.screenshot("explorer-window-light")
        self.session.switch_to(self.main_handle)
        self.main.run("localStorage.setItem('termwick-theme', 'dark')")
        self.session.switch_to(self.window_handle())
        self.window.reload()
        self.assertEqual(self.theme(self.window), "light")

    def test_starts_again_at_home_when_opened_again(self):
        self.window.open_folder(os.path.basename(self.work))
        self.close_explorer_window()
        self.window = self.open_explorer_window(self.connection)
        self.assertEqual(self.window.path(), remote_home)

    def close_explorer_window(self):
        if len(self.session.window_handles()) == 1:
            return
        self.session.switch_to(self.window_handle())
        try:
            self.window.click(".few-controls .close-btn")
        except WebDriverError:
            pass  # the window may go before the click is answered
        self.session.switch_to(self.main_handle)
        wait_until(lambda: len(self.session.window_handles()) == 1, "the explorer window closed")

    def window_handle(self):
        return next(h for h in self.session.window_handles() if h != self.main_handle)

    def test_browses_from_the_home_folder_up_to_the_root(self):
        window = self.window
        self.assertIn(os.path.basename(self.work), window.names())
        for expected in reversed(["/"] + [remote_home[:i] for i in range(1, len(remote_home)) if remote_home[i] == "/"]):
            window.click(".fe-nav-btn[aria-label=Up]")
            wait_until(lambda: window.path() == expected, f"the folder {expected}")
            self.assertEqual(window.text(".few-title"), f"File Explorer - {expected}")
        window.wait_for_listing()
        self.assertTrue(window.run("return document.querySelector('.fe-nav-btn[aria-label=Up]').disabled"))
        self.assertTrue({"home", "etc", "tmp"} <= set(window.names()), window.names())
        self.assertIsNone(window.error())

    def test_creates_renames_and_deletes_a_folder_without_a_question(self):
        window = self.window
        window.open_folder(os.path.basename(self.work))
        self.assertEqual(window.menu(), ["New Folder", "Upload Files", "Refresh"])
        window.choose("New Folder")
        window.type_name(" logs " + ENTER)
        wait_until(lambda: " logs " in window.names(), "the new folder")
        self.assertTrue(os.path.isdir(os.path.join(self.work, " logs ")))

        self.assertEqual(window.menu(" logs "), ["Rename", "Delete"])
        window.choose("Rename")
        # Select-all and delete in place: leaving the input would commit the rename.
        window.type_name(SELECT_ALL_AND_DELETE)
        window.type_name("  archive  " + ENTER)
        wait_until(lambda: window.names() == ["archive"], "the renamed folder")
        self.assertEqual(os.listdir(self.work), ["archive"])

        # A folder that is not empty stays, with the server's failure text.
        open(os.path.join(self.work, "archive", "kept.txt"), "w").close()
        window.menu("archive")
        window.choose("Delete")
        wait_until(lambda: window.error() is not None, "the failure text")
        self.assertTrue(window.error().startswith("Failed to "), window.error())
        os.remove(os.path.join(self.work, "archive", "kept.txt"))
        window.menu("archive")
        window.choose("Delete")
        # The listing after the delete: no rows while it loads, then the empty folder's line.
        wait_until(lambda: window.text(".fe-empty") == "Empty folder", "the folder deleted")
        self.assertEqual(window.names(), [])
        self.assertEqual(os.listdir(self.work), [])

    def centre_of(self, selector):
        """Where the element's middle is on the screen, in the driven explorer window."""
        rect = self.session.rect()
        box = self.window.run("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                              "return [r.x + r.width / 2, r.y + r.height / 2]", selector)
        return str(int(rect["x"] + box[0])), str(int(rect["y"] + box[1]))

    def open_undriven_explorer_window(self):
        """The engine hands a driven window's file chooser to the WebDriver session, never to the
        shell: the explorer window is opened again in the same place with the shell's test option
        that leaves it undriven, for real input alone. Gives where its upload button is, and its
        screen rectangle."""
        buttons = self.centre_of(".fe-nav-btn[title=Upload]"), self.centre_of(".few-controls .close-btn")
        rect = self.session.rect()
        self.close_explorer_window()
        created = self.main.call("shell:window.create", {
            "label": f"file-explorer-{self.connection}", "url": f"/fileexplorer.html?connectionId={self.connection}",
            "title": "File Explorer", "width": 700, "height": 500, "minWidth": 400, "minHeight": 300,
            "decorations": False, "center": True, "resizable": True, "automation": False})
        self.assertTrue(created["ok"], created)
        wait_until(lambda: self.main.call("shell:window.list", {})["value"] == ["file-explorer-" + self.connection,
                                                                                 "main"], "the undriven window")
        self.addCleanup(self.close_undriven_window, buttons[1])
        return buttons[0], [str(int(rect[key])) for key in ("x", "y", "width", "height")]

    def close_undriven_window(self, close_button):
        x_helper("click", *close_button)
        wait_until(lambda: self.main.call("shell:window.list", {})["value"] == ["main"], "the undriven window closed")

    def test_picked_files_stay_in_the_shell_and_arrive_in_the_pickers_order(self):
        local = f"/tmp/explorer-picked-{os.getpid()}"
        os.mkdir(local)
        self.addCleanup(shutil.rmtree, local, True)
        # The chooser lists by name, the order of the picked files; names without a common start,
        # which the chooser's location field would complete.
        names = [f"{number}-{kind}-{os.getpid()}" for number, kind in enumerate(("notes", "pipe", "blob", "empty"))]
        contents = dict(zip(names, ["ünïcødé\n".encode(), None, os.urandom(300_000), b""]))
        for name, data in contents.items():
            if data is None:
                os.mkfifo(os.path.join(local, name))
            else:
                with open(os.path.join(local, name), "wb") as file:
                    file.write(data)
        uploaded = [name for name, data in contents.items() if data is not None]
        remote = {name: os.path.join(remote_home, name) for name in contents}
        self.addCleanup(lambda: [os.remove(path) for path in remote.values() if os.path.lexists(path)])

        upload_button, window_rect = self.open_undriven_explorer_window()
        open_file_chooser(X_HELPER, environment.env, upload_button)
        with ArrivalOrder(remote_home) as arrival:
            choose_in_file_chooser(X_HELPER, environment.env, local + "/")
            wait_until(lambda: all(os.path.exists(remote[name]) and os.path.getsize(remote[name]) == len(contents[name])
                                   for name in uploaded), "the picked files")
        for name in uploaded:
            with open(remote[name], "rb") as arrived:
                self.assertEqual(arrived.read(), contents[name], name)
        # A named pipe is not read: it would hold the window for ever.
        self.assertFalse(os.path.lexists(remote[names[1]]))
        self.assertTrue(arrival.follows(uploaded), arrival.batches)
        subprocess.run([X_HELPER, "screenshot", os.path.join(OUTPUT, "explorer-window-after-pick.png"), *window_rect],
                       env=environment.env, check=True)

        # Cancelling uploads nothing, the files of the last pick included; the next pick works.
        for name in uploaded:
            os.remove(remote[name])
        open_file_chooser(X_HELPER, environment.env, upload_button)
        cancel_file_chooser(X_HELPER, environment.env)
        open_file_chooser(X_HELPER, environment.env, upload_button)
        choose_in_file_chooser(X_HELPER, environment.env, os.path.join(local, names[2]))
        blob = remote[names[2]]
        wait_until(lambda: os.path.exists(blob) and os.path.getsize(blob) == len(contents[names[2]]),
                   "the file picked after the cancel")
        self.assertEqual([name for name in uploaded if os.path.exists(remote[name])], [names[2]])

    def test_a_native_drop_uploads_the_files_and_names_a_dropped_folder_or_named_pipe(self):
        window = self.window
        window.open_folder(os.path.basename(self.work))
        # Only regular files are read: a named pipe would block the window for ever.
        cases = [("photos", os.mkdir, "Cannot upload photos: folders cannot be uploaded, only files"),
                 ("pipe", os.mkfifo, "Cannot upload pipe: it is a named pipe; only regular files can be uploaded")]
        for number, (name, make, text) in enumerate(cases):
            with self.subTest(name):
                first, other, last = (os.path.join(self.local, name)
                                      for name in (f"first{number}.txt", name, f"last{number}.bin"))
                with open(first, "wb") as local:
                    local.write(b"dropped\n")
                make(other)
                with open(last, "wb") as local:
                    local.write(bytes(range(256)) * 100)

                rect = window.session.rect()
                target = window.run("const r = document.querySelector('.file-list').getBoundingClientRect();"
                                    "return [r.x + r.width / 2, r.y + r.height / 2]")
                dropped = subprocess.run([DRAG_SOURCE, str(int(rect["x"] + target[0])),
                                          str(int(rect["y"] + target[1])), first, other, last],
                                         env=environment.env, capture_output=True, text=True, timeout=30)
                self.assertEqual(dropped.stdout.strip(), "dropped", dropped.stderr)
                uploaded = [os.path.basename(first), os.path.basename(last)]
                wait_until(lambda: set(uploaded) <= set(window.names()), "the dropped files")
                wait_until(lambda: window.error() == text, "the item's failure text")
                self.assertNotIn(name, window.names())
                self.assertFalse(window.exists(".fe-drop-overlay"))
                for uploaded_name in uploaded:
                    with open(os.path.join(self.local, uploaded_name), "rb") as local, \
                            open(os.path.join(self.work, uploaded_name), "rb") as remote:
                        self.assertEqual(remote.read(), local.read(), uploaded_name)
        window.screenshot("explorer-window-after-drop")

    def test_downloads_to_the_path_chosen_in_the_save_dialog(self):
        data = os.urandom(200_000)
        with open(os.path.join(self.work, "report.bin"), "wb") as remote:
            remote.write(data)
        window = self.window
        window.open_folder(os.path.basename(self.work))
        self.assertEqual(window.menu("report.bin"), ["Download", "Rename", "Delete"])
        window.choose("Download")
        wait_until(lambda: subprocess.run([X_HELPER, "frame", "Save file"], env=environment.env,
                                          capture_output=True).returncode == 0, "the save dialog")
        chosen = os.path.join(f"/tmp/explorer-download-{os.getpid()}", "saved.bin")
        os.makedirs(os.path.dirname(chosen), exist_ok=True)
        try:
            x_helper("key", "Control_L+a")
            type_on_keyboard(chosen)
            x_helper("key", "Return")
            wait_until(lambda: os.path.exists(chosen) and os.path.getsize(chosen) == len(data), "the downloaded file")
            with open(chosen, "rb") as local:
                self.assertEqual(local.read(), data)
            self.assertIsNone(window.error())
        finally:
            shutil.rmtree(os.path.dirname(chosen), ignore_errors=True)


    def test_a_download_lands_in_the_download_folder_and_replaces_a_file_only_when_asked(self):
        window = self.window
        name = ".profile-copy"
        saved = os.path.join(downloads, name)
        self.addCleanup(lambda: os.path.exists(saved) and os.remove(saved))
        open(os.path.join(self.work, name), "wb").close()
        window.open_folder(os.path.basename(self.work))
        for contents in (b"first\n", b"second\n"):
            with open(os.path.join(self.work, name), "wb") as remote:
                remote.write(contents)
            window.menu(name)
            window.choose("Download")
            wait_until(lambda: subprocess.run([X_HELPER, "frame", "Save file"], env=environment.env,
                                              capture_output=True).returncode == 0, "the save dialog")
            x_helper("key", "Return")
            if contents == b"second\n":
                # The file is there already: the dialog asks before replacing it.
                time.sleep(1)
                self.assertEqual(subprocess.run([X_HELPER, "frame", "Save file"], env=environment.env,
                                                capture_output=True).returncode, 0, "the save dialog is still open")
                with open(saved, "rb") as local:
                    self.assertEqual(local.read(), b"first\n")
                x_helper("key", "Return")
            wait_until(lambda: os.path.exists(saved) and open(saved, "rb").read() == contents, "the downloaded file")
        self.assertIsNone(window.error())


def type_into_field(main_window, selector, text):
    field = main_window.session.element(selector)
    main_window.session.clear(field)
    main_window.session.send_keys(field, text)


class MainWindowExplorerTest(unittest.TestCase):
    """The explorer column of the main window and the explorer window of the same tab."""

    def setUp(self):
        self.work_name = f"explorer-test-{os.getpid()}-{self._testMethodName}"
        self.work = os.path.join(remote_home, self.work_name)
        os.mkdir(self.work)
        shutil.chown(self.work, server.user, server.user)
        self.addCleanup(shutil.rmtree, self.work, True)
        self.app = MainWindow(driver.url, PROGRAM, X_HELPER, environment.env)
        self.app.type_into = lambda selector, text: type_into_field(self.app, selector, text)
        self.addCleanup(self.app.close)
        self.session = self.app.session
        self.main_handle = self.session.current_window()
        self.app.connect(server, Login.by_password(server.password))
        self.app.click(f"button[title='{TOGGLE_EXPLORER}']")
        self.panel = Explorer(self.session)
        wait_until(lambda: self.panel.path() == remote_home, "the panel's home folder")
        self.panel.wait_for_listing()


    def open_explorer_window(self):
        before = set(self.session.window_handles())
        self.app.click("button[title='Open File Explorer in Window']")
        handle = wait_until(lambda: set(self.session.window_handles()) - before, "the explorer window").pop()
        self.session.switch_to(handle)
        window = Explorer(self.session)
        wait_until(lambda: window.text(".few-title") == f"File Explorer - {remote_home}", "the window's home folder")
        window.wait_for_listing()
        return handle, window

    def make_folder(self, explorer, name):
        explorer.menu()
        explorer.choose("New Folder")
        explorer.type_name(name + ENTER)
        wait_until(lambda: name in explorer.names(), f"the folder {name!r}")

    def test_the_panel_in_both_themes_and_a_folder_made_in_one_explorer_shows_in_the_other(self):
        self.app.screenshot(OUTPUT, "explorer-panel-dark")
        self.app.use_theme("light")
        self.app.screenshot(OUTPUT, "explorer-panel-light")
        self.panel.open_folder(self.work_name)

        handle, window = self.open_explorer_window()
        self.assertEqual(window.run("return document.documentElement.getAttribute('data-theme')"), "light")
        window.open_folder(self.work_name)
        self.make_folder(window, "from-window")

        self.session.switch_to(self.main_handle)
        self.assertNotIn("from-window", self.panel.names())
        self.panel.reload()
        self.assertEqual(self.panel.names(), ["from-window"])
        self.make_folder(self.panel, "from-panel")

        self.session.switch_to(handle)
        window.reload()
        self.assertEqual(window.names(), ["from-panel", "from-window"])

    def test_the_explorer_window_outlives_its_tab(self):
        handle, window = self.open_explorer_window()
        self.session.switch_to(self.main_handle)
        self.app.close_tab(0)
        wait_until(lambda: not self.app.exists(".file-explorer-panel"), "the explorer column gone with its tab")

        self.session.switch_to(handle)
        window.open_folder(self.work_name)
        self.make_folder(window, "after-close")
        self.assertTrue(os.path.isdir(os.path.join(self.work, "after-close")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[6:], verbosity=2)
