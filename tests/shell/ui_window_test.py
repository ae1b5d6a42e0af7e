"""The program with its real pages in a real window under Xvfb: the title bar and the settings
dialog in both themes and both languages, kept as screenshots in the output folder, and the
choices surviving a restart.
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
        # Let the page paint what changed before the screen is read.
        self.run_script("return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(null))))")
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
