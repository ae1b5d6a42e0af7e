"""The program with its real pages in a real window under Xvfb: the title bar, the settings
dialog, the welcome screen, the sidebar and the connection dialog in both themes (the settings
also in both languages), kept as screenshots in the output folder, and the choices surviving a
restart.
Usage: ui_window_test.py PROGRAM X_HELPER OUTPUT_FOLDER"""

import os
import subprocess
import sys
import unittest

from shell_fixture import Session, start_desktop, stop_desktop, wait_until

PROGRAM, X_HELPER, OUTPUT = sys.argv[1:4]
VERSION_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "VERSION")

SETTINGS_TITLES = {"en": "Settings", "uk": "Налаштування"}
LANGUAGE_BUTTONS = {"en": "English", "uk": "Українська"}


def setUpModule():
    global display, environment, driver
    display, environment, driver = start_desktop()


def tearDownModule():
    stop_desktop(display, environment, driver)


def open_program():
    session = Session(driver.url, PROGRAM)
    wait_until(lambda: session.run("return document.querySelector('.title-bar') !== null"), "the title bar")
    return session


class MainPageTest(unittest.TestCase):
    def setUp(self):
        self.session = open_program()

    def tearDown(self):
        self.session.close()

    def run_script(self, script, *args):
        return self.session.run(script, *args)

    def click(self, selector):
        self.run_script("document.querySelector(arguments[0]).click(); return null", selector)

    def click_button_reading(self, text):
        self.run_script("""
            const button = [...document.querySelectorAll('button')].find(b => b.textContent.includes(arguments[0]));
            button.click(); return null""", text)

    def theme(self):
        return self.run_script("return document.documentElement.getAttribute('data-theme') || 'dark'")

    def screenshot(self, name):
        # Let the page end its style transitions and paint what changed before the screen is read.
        self.run_script("""
            const transitions = document.getAnimations().filter(a => a instanceof CSSTransition);
            return Promise.all(transitions.map(a => a.finished.catch(() => null)))
                .then(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(null)))))""")
        path = os.path.join(OUTPUT, name + ".png")
        subprocess.run([X_HELPER, "screenshot", path], env=environment.env, check=True)
        self.assertGreater(os.path.getsize(path), 0)

    def test_the_native_side_and_the_pages_show_the_one_version(self):
        with open(VERSION_FILE) as version_file:
            version = version_file.read().strip()
        # The web engine leaves out a last part that is 0: "0.1" for 0.1.0.
        native = [int(part) for part in self.session.capabilities["browserVersion"].split(".")]
        self.assertEqual(native + [0] * (3 - len(native)), [int(part) for part in version.split(".")])
        self.click(".sidebar-settings-btn")
        shown = wait_until(lambda: self.run_script("return document.querySelector('.about-version')?.textContent"),
                           "the version in the settings dialog")
        self.assertEqual(shown.split()[-1], version)

    def test_title_bar_and_settings_in_both_themes_and_languages(self):
        self.assertEqual(self.theme(), "dark")
        self.assertEqual(self.run_script("return document.querySelector('.title-bar-title').textContent"), "Termwick")
        self.screenshot("ui-dark")

        self.click(".theme-toggle")
        wait_until(lambda: self.theme() == "light", "the light theme")
        self.screenshot("ui-light")

        self.click(".sidebar-settings-btn")
        for theme in ("light", "dark"):
            for language in ("en", "uk"):
                if self.theme() != theme:
                    # The theme's toggles: dark first, then light.
                    self.run_script("""
                        document.querySelector('.settings-toggle-group').querySelectorAll('button')[arguments[0]]
                            .click(); return null""", 0 if theme == "dark" else 1)
                self.click_button_reading(LANGUAGE_BUTTONS[language])
                wait_until(lambda: self.run_script("return document.querySelector('.settings-dialog h2')?.textContent")
                           == SETTINGS_TITLES[language], f"the settings dialog in {language}")
                self.assertEqual(self.theme(), theme)
                self.screenshot(f"ui-{theme}-settings-{language}")

        # Dark and Ukrainian are kept for the next start.
        self.assertEqual(self.run_script("return localStorage.getItem('termwick-theme')"), "dark")
        self.assertEqual(self.run_script("return localStorage.getItem('termwick-language')"), "uk")
        self.session.close()
        self.session = open_program()
        self.assertEqual(self.theme(), "dark")
        self.click(".sidebar-settings-btn")
        wait_until(lambda: self.run_script("return document.querySelector('.settings-dialog h2')?.textContent")
                   == SETTINGS_TITLES["uk"], "the settings dialog in Ukrainian after a restart")

    def test_welcome_sidebar_and_connection_dialog_in_both_themes(self):
        self.run_script("""
            localStorage.setItem('termwick-servers', JSON.stringify(arguments[0]));
            localStorage.setItem('termwick-language', 'en'); location.reload(); return null""",
                        SAVED_SERVERS)
        wait_until(lambda: self.run_script("return document.querySelectorAll('.sidebar-server').length") == 2,
                   "the saved servers in the sidebar")
        try:
            for theme in ("dark", "light"):
                if self.theme() != theme:
                    self.click(".theme-toggle")
                    wait_until(lambda: self.theme() == theme, f"the {theme} theme")
                self.assertEqual(self.run_script("return document.querySelector('.welcome-content h1').textContent"),
                                 "Termwick")
                self.screenshot(f"ui-{theme}-welcome")

                self.click(".welcome-btn")
                wait_until(lambda: self.run_script("return document.querySelector('.dialog h2')?.textContent")
                           == "New Connection", "the connection dialog")
                self.screenshot(f"ui-{theme}-dialog")
                self.click_button_reading("Private Key")
                wait_until(lambda: self.run_script("return document.getElementById('keyPath')?.value") == "~/.ssh/id_rsa",
                           "the key fields")
                self.screenshot(f"ui-{theme}-dialog-key")
                self.click(".btn-cancel")

                self.click(".sidebar-server")
                wait_until(lambda: self.run_script("return document.getElementById('host')?.value")
                           == SAVED_SERVERS[0]["host"], "the dialog filled from the saved server")
                self.screenshot(f"ui-{theme}-dialog-saved")
                self.click(".btn-cancel")

                self.click(".sidebar-toggle")
                wait_until(lambda: self.run_script("return document.querySelectorAll('.sidebar-server-icon').length") == 2,
                           "the collapsed sidebar")
                self.screenshot(f"ui-{theme}-sidebar-collapsed")
                self.click(".sidebar-toggle")
        finally:
            self.run_script("localStorage.removeItem('termwick-servers'); localStorage.setItem('termwick-theme', 'dark'); "
                            "return null")


SAVED_SERVERS = [
    {"name": "production web server with a long name", "host": "web.example.com", "port": 22, "username": "deploy",
     "authType": "key", "keyPath": "~/.ssh/id_ed25519", "id": "0b6f1c2e-8d1a-4e1b-9f6a-2c3d4e5f6a7b",
     "createdAt": "2026-01-02T03:04:05.006Z"},
    {"name": "db", "host": "db.example.com", "port": 2222, "username": "admin", "authType": "password",
     "id": "5d0f7c1e-2b3a-4c5d-8e9f-0a1b2c3d4e5f", "createdAt": "2026-01-02T03:04:05.006Z"},
]


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
