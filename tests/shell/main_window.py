"""Drives the main window's pages as a user does, through WebDriver: the connection dialog, the
tabs and the terminals, whose screen is read from the rows that xterm.js keeps in the page."""

import os
import subprocess

from shell_fixture import ENTER, Session, wait_until

CONTROL = "\ue009"
BACKSPACE = "\ue003"


def with_control(key):
    """The key pressed with Control held; a second Control releases it (this driver loses what
    follows the release-all key)."""
    return CONTROL + key + CONTROL


SELECT_ALL_AND_DELETE = with_control("a") + BACKSPACE

# The view of index i (None: the one shown), as the xterm element of that tab's terminal.
_VIEW = """
    const views = [...document.querySelectorAll('.terminal-container .xterm')];
    const view = arguments[0] === null ? views.find(v => v.offsetParent !== null) : views[arguments[0]];
"""


class Login:
    """How the dialog authenticates: a password, or a key file with an optional pass phrase."""

    def __init__(self, password=None, key_path=None, passphrase=None):
        self.password, self.key_path, self.passphrase = password, key_path, passphrase

    @staticmethod
    def by_password(password):
        return Login(password=password)

    @staticmethod
    def by_key(key_path, passphrase=None):
        return Login(key_path=key_path, passphrase=passphrase)


class Page:
    """One window of the program as the WebDriver session sees it."""

    def __init__(self, session):
        self.session = session

    def run(self, script, *args):
        return self.session.run(script, *args)

    def exists(self, selector):
        return self.run("return document.querySelector(arguments[0]) !== null", selector)

    def text(self, selector):
        return self.run("return document.querySelector(arguments[0])?.textContent ?? null", selector)

    def texts(self, selector):
        return self.run("return [...document.querySelectorAll(arguments[0])].map(e => e.textContent)", selector)

    def element(self, selector):
        wait_until(lambda: self.exists(selector), selector)
        return self.session.element(selector)

    def click(self, selector):
        self.session.click(self.element(selector))


class MainWindow(Page):
    def __init__(self, driver_url, program, x_helper, env):
        super().__init__(Session(driver_url, program))
        self.x_helper, self.env = x_helper, env
        self.commands_typed = 0
        wait_until(lambda: self.run("return document.querySelector('.app') !== null"), "the main page")

    def close(self):
        self.session.close()

    def reset(self, width, height):
        """Back to a page as at a first start: tabs closed, storage cleared, the page loaded again."""
        if self.exists(".dialog .btn-cancel"):
            wait_until(lambda: self.run("return !document.querySelector('.dialog .btn-cancel').disabled"),
                       "the dialog's Cancel")
            self.click(".dialog .btn-cancel")
        while self.tabs():
            self.close_tab(0)
        self.run("localStorage.clear(); return null")
        self.session.refresh()
        wait_until(lambda: self.run("return document.querySelector('.app') !== null"), "the main page")
        self.session.set_rect(width=width, height=height)
        self.commands_typed = 0


    def theme(self):
        return self.run("return document.documentElement.getAttribute('data-theme') || 'dark'")

    def use_theme(self, theme):
        if self.theme() != theme:
            self.click(".theme-toggle")
            wait_until(lambda: self.theme() == theme, f"the {theme} theme")
            # Colours fade to the new theme: a picture taken meanwhile shows text in neither.
            wait_until(lambda: self.run("return document.getAnimations()"
                                        ".filter(a => a instanceof CSSTransition).length") == 0,
                       f"the {theme} theme's colours")

    def next_frame(self):
        self.run("return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(null))))")

    def screenshot(self, folder, name):
        """The window as it is on the X screen, once the page has painted its last change."""
        self.next_frame()
        rect = self.session.rect()
        path = os.path.join(folder, name + ".png")
        subprocess.run([self.x_helper, "screenshot", path, *(str(rect[k]) for k in ("x", "y", "width", "height"))],
                       env=self.env, check=True)
        return path

    # The connection dialog.

    def open_dialog(self):
        """Opens a new connection dialog from the welcome screen or, with tabs open, from the tab bar."""
        self.click(".welcome-btn" if self.exists(".welcome-btn") else ".new-tab-btn")
        wait_until(lambda: self.exists(".dialog"), "the connection dialog")

    def type_into(self, selector, text):
        field = self.session.element(selector)
        self.session.send_keys(field, SELECT_ALL_AND_DELETE + text)

    def field_values(self):
        return self.run("""
            const value = id => document.getElementById(id)?.value ?? null;
            return {host: value('host'), port: value('port'), username: value('username'),
                    password: value('password'), keyPath: value('keyPath'), passphrase: value('passphrase')}""")

    def fill_dialog(self, server, login, save=False, name=""):
        self.type_into("#host", server.host)
        self.type_into("#port", str(server.port))
        self.type_into("#username", server.user)
        buttons = ".auth-toggle .toggle-btn"
        if login.password is not None:
            self.click(buttons + ":nth-child(1)")
            self.type_into("#password", login.password)
        else:
            self.click(buttons + ":nth-child(2)")
            self.type_into("#keyPath", login.key_path)
            self.type_into("#passphrase", login.passphrase or "")
        if self.exists(".save-server-group input[type=checkbox]"):
            if self.run("return document.querySelector('.save-server-group input[type=checkbox]').checked") != save:
                self.click(".save-server-group input[type=checkbox]")
            if save and name:
                self.type_into(".server-name-input", name)

    def submit(self):
        self.click(".btn-connect")

    def connect(self, server, login, save=False, name=""):
        """A new tab logged in through the dialog; answers the tab's index once its prompt shows."""
        count = len(self.tabs())
        self.open_dialog()
        self.fill_dialog(server, login, save, name)
        self.submit()
        self.wait_for_new_tab(count)
        self.wait_for_prompt(count)
        return count

    def wait_for_new_tab(self, count):
        """Waits for tab number count + 1 with the dialog gone; a failure shows what the dialog shows."""
        try:
            wait_until(lambda: len(self.tabs()) == count + 1 and not self.exists(".dialog-overlay"), "the new tab")
        except AssertionError as failure:
            raise AssertionError(f"{failure}; the dialog: {self.text('.dialog')!r}, "
                                 f"its fields: {self.field_values()}") from None

    # Tabs and terminals.

    def tabs(self):
        return self.run("""
            return [...document.querySelectorAll('.tab-bar .tab')].map(t => ({
                title: t.querySelector('.tab-title')?.textContent, classes: [...t.classList]}))""")

    def select_tab(self, index):
        self.session.click(self.run("return document.querySelectorAll('.tab-bar .tab .tab-title')[arguments[0]]", index))
        wait_until(lambda: "active" in self.tabs()[index]["classes"], f"tab {index} active")

    def close_tab(self, index):
        count = len(self.tabs())
        self.session.click(self.run("return document.querySelectorAll('.tab-bar .tab .tab-close')[arguments[0]]", index))
        wait_until(lambda: len(self.tabs()) == count - 1, f"tab {index} closed")

    def rows(self, index=None):
        """The screen of a terminal, one text per row, blanks at the ends of rows left out."""
        return self.run(_VIEW + """
            if (!view) return null;
            return [...view.querySelectorAll('.xterm-rows > div')]
                .map(row => row.textContent.replace(/\\u00a0/g, ' ').trimEnd());""", index)

    def screen(self, index=None):
        return "\n".join(self.rows(index) or [])

    def wait_for_rows(self, condition, what, index=None, seconds=None):
        """Waits until condition(rows) holds; the failure shows the screen."""
        seen = []

        def check():
            seen[:] = self.rows(index) or []
            return condition(seen)

        try:
            return wait_until(check, what, **({} if seconds is None else {"seconds": seconds}))
        except AssertionError as failure:
            raise AssertionError(f"{failure}; the screen:\n" + "\n".join(seen)) from None

    def wait_for_line(self, line, index=None):
        return self.wait_for_rows(lambda rows: line in rows, repr(line), index)

    def wait_for_prompt(self, index=None):
        """Waits until the cursor's row is the shell's prompt, with nothing typed after it."""
        self.wait_for_rows(lambda rows: [r for r in rows if r][-1:] == ["$"], "the shell's prompt", index)

    def type(self, text):
        """Types into the terminal that is shown, key by key."""
        self.session.send_keys(self.run(_VIEW + "return view.querySelector('textarea.xterm-helper-textarea')", None),
                               text)

    def command(self, line):
        """Types a command line and Enter into the terminal shown, waits for the prompt after it and
        answers the rows printed in between. A numbered comment makes each line one of a kind."""
        self.commands_typed += 1
        echoed = f"$ {line} #{self.commands_typed}"
        self.type(echoed[2:] + ENTER)

        def finished(rows):
            if echoed not in rows:
                return None
            start = rows.index(echoed)
            end = next((i for i in range(start + 1, len(rows)) if rows[i].startswith("$")), None)
            if end is None or rows[end] != "$" or any(rows[end + 1:]):
                return None
            return (rows[start + 1:end],)

        return self.wait_for_rows(finished, f"the output of {line!r}")[0]
