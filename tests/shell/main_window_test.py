"""The main window with its real pages and the real back end, against OpenSSH's sshd on loopback:
the connection dialog, terminal tabs, saved servers across restarts, and screenshots of the
welcome screen, the dialog and a live terminal in both themes, kept in the output folder.
Usage: main_window_test.py PROGRAM X_HELPER SSHD_FIXTURE OUTPUT_FOLDER"""

import hashlib
import os
import subprocess
import sys
import time
import unittest

from main_window import Login, MainWindow, with_control
from shell_fixture import ENTER, Display, Driver, ProgramEnvironment, wait_until
from sshd_fixture import SshServer

PROGRAM, X_HELPER, SSHD_FIXTURE, OUTPUT = sys.argv[1:5]
WRONG_PASSWORD_ERROR = "Password authentication failed: [Session(-18)] Authentication failed (username/password)"
CLOSING_LINE = "Connection closed."
CLOSING_RED = "rgb(247, 118, 142)"


def setUpModule():
    global display, server
    display = Display()
    server = SshServer(SSHD_FIXTURE)


def tearDownModule():
    server.close()
    display.close()


def greeting():
    """The first line of the message of the day, which sshd sends before the first prompt."""
    try:
        with open("/etc/motd") as motd:
            return next((line.rstrip() for line in motd if line.strip()), None)
    except OSError:
        return None


class MainWindowTest(unittest.TestCase):
    """The tests share one run of the program with a profile of its own; each starts from a page as
    at a first start, with no tab and nothing stored."""

    window = None

    @classmethod
    def setUpClass(cls):
        cls.environment = ProgramEnvironment(display)
        cls.environment.record_opened_addresses()
        cls.driver = Driver(cls.environment)

    @classmethod
    def tearDownClass(cls):
        if cls.window:
            cls.window.close()
        cls.driver.close()
        cls.environment.close()

    def setUp(self):
        if MainWindowTest.window is None:
            MainWindowTest.window = self.start_program()
            if not hasattr(MainWindowTest, "size"):
                rect = self.window.session.rect()
                MainWindowTest.size = rect["width"], rect["height"]
        self.window.reset(*self.size)

    def run(self, result=None):
        problems = len(result.failures) + len(result.errors) if result else 0
        outcome = super().run(result)
        if result and len(result.failures) + len(result.errors) > problems:
            print("--- sshd log (last part) ---\n" + server.log()[-4000:] + "--- end of sshd log ---", file=sys.stderr)
        return outcome

    def start_program(self):
        return MainWindow(self.driver.url, PROGRAM, X_HELPER, self.environment.env)

    def restart_program(self):
        self.window.close()
        MainWindowTest.window = self.start_program()

    def end_program(self):
        self.window.close()
        MainWindowTest.window = None

    def password(self):
        return Login.by_password(server.password)

    def assertTabs(self, expected):
        """expected: per tab, its state classes ("active", "disconnected") that are set."""
        tabs = self.window.tabs()
        self.assertEqual([t["title"] for t in tabs], [f"{server.user}@{server.host}"] * len(expected))
        self.assertEqual([sorted({"active", "disconnected"} & set(t["classes"])) for t in tabs], expected)

    def test_screens_in_both_themes(self):
        window = self.window
        for theme in ("dark", "light"):
            with self.subTest(theme=theme):
                window.use_theme(theme)
                wait_until(lambda: window.exists(".welcome-screen"), "the welcome screen")
                welcome = window.text(".welcome-screen")
                for text in ("Termwick", "A modern SSH terminal client", "New Connection"):
                    self.assertIn(text, welcome)
                window.screenshot(OUTPUT, f"main-{theme}-welcome")

                window.open_dialog()
                self.assertIn("New Connection", window.text(".dialog"))
                window.fill_dialog(server, self.password(), save=True, name="Fixture")
                window.screenshot(OUTPUT, f"main-{theme}-dialog")
                window.submit()
                wait_until(lambda: len(window.tabs()) == 1, "the tab")
                window.wait_for_prompt()
                self.assertEqual(window.command("printf '\\033[32mgreen\\033[0m \\033[1;34mblue\\033[0m\\n'"),
                                 ["green blue"])
                window.screenshot(OUTPUT, f"main-{theme}-terminal")
                window.close_tab(0)

    def test_password_login_shows_greeting_prompt_and_command_output(self):
        window = self.window
        window.connect(server, self.password())
        self.assertTabs([["active"]])
        first_line = greeting()
        if first_line is not None:
            # The prompt's row can show before the rest of the screen: focusing the terminal paints
            # the cursor's row at once, while the rows above wait for the next frame.
            window.wait_for_line(first_line)
        self.assertEqual(window.command("echo $((6 * 7))"), ["42"])
        self.assertEqual(window.command("id -un"), [server.user])
        self.assertEqual(window.command("printf 'caf\\303\\251 \\342\\234\\223\\n'"), ["café ✓"])

    def test_key_logins(self):
        window = self.window
        cases = [("ed25519 key without pass phrase", Login.by_key(server.ed25519_key)),
                 ("RSA key with pass phrase", Login.by_key(server.rsa_key, server.rsa_passphrase))]
        for number, (name, login) in enumerate(cases, start=1):
            with self.subTest(name):
                window.connect(server, login)
                self.assertEqual(window.command("id -un"), [server.user])
                self.assertTabs([[]] * (number - 1) + [["active"]])

    def test_resizing_the_window_resizes_the_remote_terminal(self):
        window = self.window
        window.connect(server, self.password())

        def terminal_size():
            rows, columns = map(int, window.command("stty size")[0].split())
            self.assertEqual(rows, len(window.rows()), "the server's rows against the terminal's")
            return rows, columns

        before = terminal_size()
        self.assertNotEqual(before, (24, 80), "the first fit never reached the server")
        rect = window.session.rect()
        window.session.set_rect(width=rect["width"] - 300, height=rect["height"] - 200)
        wait_until(lambda: len(window.rows()) < before[0], "fewer rows on the screen")
        after = terminal_size()
        self.assertLess(after[0], before[0])
        self.assertLess(after[1], before[1])

    def test_hidden_tab_keeps_its_output_and_tabs_close(self):
        window = self.window
        window.connect(server, self.password())
        window.type("sleep 2; echo hidden-$((40 + 2))" + ENTER)
        started = time.monotonic()
        window.connect(server, self.password())
        self.assertTabs([[], ["active"]])
        # The output comes while the first tab is hidden.
        time.sleep(max(0.0, 2.5 - (time.monotonic() - started)))
        window.select_tab(0)
        window.wait_for_line("hidden-42", 0)
        self.assertTabs([["active"], []])

        # The close button of a hidden tab closes it without showing it.
        window.close_tab(1)
        self.assertTabs([["active"]])
        self.assertEqual(window.command("echo still-$((1 + 1))"), ["still-2"])
        window.close_tab(0)
        self.assertEqual(window.tabs(), [])
        wait_until(lambda: window.exists(".welcome-screen"), "the welcome screen")

    def test_exit_dims_only_its_own_tab(self):
        window = self.window
        window.connect(server, self.password())
        window.connect(server, self.password())
        window.type("exit" + ENTER)
        window.wait_for_line(CLOSING_LINE, 1)
        wait_until(lambda: "disconnected" in window.tabs()[1]["classes"], "the dimmed tab")
        self.assertTabs([[], ["active", "disconnected"]])
        colour = window.run("""
            const rows = [...document.querySelectorAll('.terminal-container .xterm')[1].querySelectorAll('.xterm-rows > div')];
            const row = rows.find(r => r.textContent.includes(arguments[0]));
            const span = [...row.querySelectorAll('span')].find(s => s.textContent.includes('Connection'));
            return getComputedStyle(span ?? row).color""", CLOSING_LINE)
        self.assertEqual(colour, CLOSING_RED)
        self.assertEqual(window.tabs()[0]["classes"].count("disconnected"), 0)

        window.select_tab(0)
        self.assertEqual(window.command("echo alive-$((2 + 3))"), ["alive-5"])
        self.assertTabs([["active"], ["disconnected"]])

    def test_wrong_password_is_shown_in_the_dialog_with_the_typed_values_kept(self):
        window = self.window
        window.open_dialog()
        window.fill_dialog(server, Login.by_password("not-the-password"))
        typed = window.field_values()
        window.submit()
        wait_until(lambda: window.exists(".error-message"), "the error box")
        self.assertEqual(window.text(".error-message"), WRONG_PASSWORD_ERROR)
        self.assertEqual(window.field_values(), typed)
        self.assertEqual(window.text(".btn-connect"), "Connect")
        self.assertFalse(window.run("return [...document.querySelectorAll('.dialog input, .dialog button')]"
                                    ".some(e => e.disabled)"))
        self.assertEqual(window.tabs(), [])
        window.screenshot(OUTPUT, f"main-{window.theme()}-dialog-error")

        # Corrected, the same dialog connects.
        window.type_into("#password", server.password)
        window.submit()
        wait_until(lambda: len(window.tabs()) == 1 and not window.exists(".dialog-overlay"), "the tab")
        window.wait_for_prompt()

    def test_saved_servers_survive_a_restart_without_secrets(self):
        window = self.window
        window.connect(server, self.password(), save=True, name="  By password  ")
        window.connect(server, Login.by_key(server.rsa_key, server.rsa_passphrase), save=True)
        self.restart_program()
        window = self.window

        wait_until(lambda: len(window.texts(".sidebar-server")) == 2, "two saved servers")
        who = f"{server.user}@{server.host}"
        self.assertEqual(window.texts(".sidebar-server .server-name"), ["By password", who])
        self.assertEqual(window.texts(".sidebar-server .server-host"), [f"{who}:{server.port}"] * 2)
        stored = window.run("return JSON.parse(localStorage.getItem('termwick-servers'))")
        self.assertEqual([(s["authType"], s.get("keyPath")) for s in stored],
                         [("password", None), ("key", server.rsa_key)])
        self.assertNotIn("keyPath", stored[0])

        # Picking the key server fills the dialog; only the pass phrase is typed again.
        window.session.click(window.run("return document.querySelectorAll('.sidebar-server')[1]"))
        wait_until(lambda: window.exists(".dialog"), "the pre-filled dialog")
        self.assertEqual(window.field_values(), {"host": server.host, "port": str(server.port), "username": server.user,
                                                 "password": None, "keyPath": server.rsa_key, "passphrase": ""})
        window.type_into("#passphrase", server.rsa_passphrase)
        window.submit()
        wait_until(lambda: len(window.tabs()) == 1 and not window.exists(".dialog-overlay"), "the tab")
        window.wait_for_prompt()
        stored = window.run("return JSON.parse(localStorage.getItem('termwick-servers'))")
        self.assertEqual(len(stored), 2)
        self.assertIn("lastConnected", stored[1])

        secrets = (server.password, server.rsa_passphrase)
        storage = window.run("return Object.keys(localStorage).map(k => k + '=' + localStorage.getItem(k))")
        for secret in secrets:
            self.assertFalse([entry for entry in storage if secret in entry], f"{secret!r} in local storage")
        # Nor anywhere in the program's files once it has ended.
        self.end_program()
        for folder, _, files in os.walk(self.environment.folder):
            for name in files:
                with open(os.path.join(folder, name), "rb") as file:
                    content = file.read()
                for secret in secrets:
                    self.assertNotIn(secret.encode(), content, os.path.join(folder, name))

    def x_helper(self, *args):
        done = subprocess.run([X_HELPER, *args], env=self.environment.env, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, f"x_helper {' '.join(args)}: {done.stderr}")
        return done.stdout

    def paste_with_keys(self):
        self.x_helper("key", "Control_L+Shift_L+v")

    def paste_from_the_menu(self):
        rect = self.window.session.rect()
        box = self.window.run("""
            const view = [...document.querySelectorAll('.terminal-container .xterm')].find(v => v.offsetParent !== null);
            const b = view.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]""")
        self.x_helper("click", str(int(rect["x"] + box[0])), str(int(rect["y"] + box[1])), "3")
        wait_until(lambda: self.x_helper("popups").strip() == "1", "the context menu")
        # With nothing selected, Paste is the first item that can be chosen.
        self.x_helper("key", "Down")
        self.x_helper("key", "Return")

    def test_pasted_text_arrives_whole(self):
        window = self.window
        window.connect(server, self.password())
        for way, paste in (("Ctrl+Shift+V", self.paste_with_keys), ("the context menu", self.paste_from_the_menu)):
            with self.subTest(way):
                text = "".join(f"{way} line {n}: ünïcødé, a\ttab, 'quotes' \"here\" $HOME\n" for n in range(40))
                window.type("md5sum" + ENTER)
                window.wait_for_rows(lambda rows: [r for r in rows if r][-1:] == ["$ md5sum"], "md5sum reading")
                clipboard = subprocess.Popen([X_HELPER, "clipboard", "20"], env=self.environment.env,
                                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                try:
                    clipboard.stdin.write(text)
                    clipboard.stdin.close()
                    self.assertEqual(clipboard.stdout.readline().strip(), "ready")
                    paste()
                    window.wait_for_rows(lambda rows: any(f"{way} line 39:" in r for r in rows), "the pasted text")
                    window.type(with_control("d"))
                    window.wait_for_line(hashlib.md5(text.encode()).hexdigest() + "  -")
                finally:
                    clipboard.terminate()
                    clipboard.wait(timeout=20)
                    clipboard.stdout.close()
                window.wait_for_prompt()

    def click_text(self, text, row_text=None):
        """Moves the pointer onto the first letter of text in the terminal shown (in the row that
        is row_text, if given), lets the page see it there and clicks."""
        point = self.window.run(_VIEW_POINT, text, row_text)
        self.assertIsNotNone(point, f"{text!r} on the screen")
        rect = self.window.session.rect()
        x, y = str(int(rect["x"] + point[0])), str(int(rect["y"] + point[1]))
        self.x_helper("move", x, y)
        self.window.next_frame()
        time.sleep(0.3)
        self.x_helper("click", x, y)

    def question_boxes(self):
        """The native questions shown: windows titled like the main window, besides it."""
        return int(self.x_helper("count", "Termwick")) - 1

    def test_links_in_the_output_open_in_the_systems_browser(self):
        window = self.window
        window.connect(server, self.password())
        address = "https://127.0.0.1:9/terminal-link?from=output"
        opened_before = self.environment.opened_addresses()
        self.assertEqual(window.command(f"printf 'see {address} here\\n'"), [f"see {address} here"])
        self.click_text("https://", f"see {address} here")
        wait_until(lambda: self.environment.opened_addresses() == opened_before + [address],
                   "the link at the system's handler")

        # A link the server marks (OSC 8) asks first; the answer is awaited, and no opens nothing.
        marked = "https://127.0.0.1:9/marked-link"
        self.assertEqual(window.command(f"printf '\\033]8;;{marked}\\033\\\\marked words\\033]8;;\\033\\\\\\n'"),
                         ["marked words"])
        for key, opened in (("Escape", [address]), ("Alt_L+y", [address, marked])):
            opened = opened_before + opened
            with self.subTest(answer=key):
                self.click_text("marked words", "marked words")
                wait_until(lambda: self.question_boxes() == 1, "the question")
                self.x_helper("key", key)
                wait_until(lambda: self.question_boxes() == 0, "the question to close")
                time.sleep(0.5)
                self.assertEqual(self.environment.opened_addresses(), opened)

    def test_an_emoji_takes_two_cells(self):
        window = self.window
        window.connect(server, self.password())
        # Each row: two cells of text, then a bar; the bars line up when the emoji takes two.
        self.assertEqual(window.command("printf '\\360\\237\\230\\200|\\nab|\\n\\342\\234\\223 |\\n'"),
                         ["\U0001F600|", "ab|", "\u2713 |"])
        bars = [window.run(_VIEW_POINT, "|", row) for row in ("\U0001F600|", "ab|", "\u2713 |")]
        self.assertTrue(all(bars), bars)
        self.assertEqual(len({round(x) for x, _ in bars}), 1, bars)
        for theme in ("dark", "light"):
            window.use_theme(theme)
            window.screenshot(OUTPUT, f"main-{theme}-terminal-emoji")

    def test_a_full_reset_shows_a_hidden_cursor(self):
        window = self.window
        window.connect(server, self.password())
        cursor_shown = lambda: window.exists(".terminal-container .xterm-rows .xterm-cursor")
        wait_until(cursor_shown, "the cursor")
        window.command("printf '\\033[?25l'")
        wait_until(lambda: not cursor_shown(), "the cursor hidden")
        window.type("printf '\\033c'" + ENTER)
        window.wait_for_rows(lambda rows: [r for r in rows if r] == ["$"], "the prompt alone on a reset screen")
        wait_until(cursor_shown, "the cursor shown after the reset")

    def test_about_links_that_the_build_leaves_unset_are_refused_and_logged(self):
        window = self.window
        opened_before = self.environment.opened_addresses()
        window.run("""window.loggedErrors = [];
            const log = console.error;
            console.error = (...args) => { window.loggedErrors.push(args.map(String)); log(...args); };
            return null""")
        window.click(".sidebar-settings-btn")
        failures = {"telegram": "Failed to open Telegram link:", "donate": "Failed to open donate link:"}
        for button, failure in failures.items():
            with self.subTest(button):
                window.click(f".settings-link-btn.{button}")
                wait_until(lambda: window.run("return window.loggedErrors.length"), "the logged failure")
                [[logged, cause]] = window.run("return window.loggedErrors.splice(0)")
                self.assertEqual(logged, failure)
                self.assertIn("outside the link scope", cause)
                self.assertTrue(window.exists(".settings-dialog"))
        self.assertEqual(self.environment.opened_addresses(), opened_before)


# Where the page shows text: the middle of its first letter in the terminal shown, in the row
# whose text is arguments[1] (any row if null), in the page's coordinates; null when not shown.
_VIEW_POINT = """
    const view = [...document.querySelectorAll('.terminal-container .xterm')]
        .find(v => v.offsetParent !== null);
    for (const row of view.querySelectorAll('.xterm-rows > div')) {
        const rowText = row.textContent.replace(/\\u00a0/g, ' ').trimEnd();
        if (arguments[1] !== null && rowText !== arguments[1]) continue;
        const nodes = [];
        const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node);
        let at = nodes.map(node => node.data).join('').replace(/\\u00a0/g, ' ').indexOf(arguments[0]);
        if (at < 0) continue;
        const node = nodes.find(node => at < node.data.length || (at -= node.data.length, false));
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + [...arguments[0]][0].length);
        const box = range.getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];
    }
    return null;
"""


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
