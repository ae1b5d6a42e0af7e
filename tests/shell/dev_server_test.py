"""A development build with its pages from Vite's development server: the pages load from the
server, reach the program's and the shell's commands, and the file-explorer window opens there
too, and the embedded pages are out of their reach.
Usage: dev_server_test.py DEV_PROGRAM DEV_SERVER_URL UI_FOLDER"""

import os
import signal
import subprocess
import sys
import unittest
import urllib.parse
import urllib.request

from shell_fixture import Session, start_desktop, stop_desktop, wait_until

PROGRAM, DEV_SERVER, UI = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
display = environment = driver = server = None


def answers(url):
    try:
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(url, timeout=2) as page:
            return page.status == 200
    except OSError:
        return False


def setUpModule():
    global display, environment, driver, server
    address = urllib.parse.urlsplit(DEV_SERVER)
    if answers(DEV_SERVER + "/index.html"):
        raise RuntimeError(f"something already serves {DEV_SERVER}: the test needs that port")
    server = subprocess.Popen(
        ["node", os.path.join(UI, "node_modules", "vite", "bin", "vite.js"), "--host", address.hostname,
         "--port", str(address.port), "--strictPort", "--clearScreen", "false", "--logLevel", "warn"],
        cwd=UI, start_new_session=True)
    wait_until(lambda: answers(DEV_SERVER + "/index.html"), "the development server", seconds=60)
    display, environment, driver = start_desktop()


def tearDownModule():
    if driver:
        stop_desktop(display, environment, driver)
    os.killpg(server.pid, signal.SIGTERM)
    server.wait(timeout=20)


def invoke(session, command, args=None):
    """A command through the page's own message handler: the answer's text, or the refusal."""
    return session.run("""
        return window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({cmd: arguments[0], args: arguments[1]}))
            .then(answer => ({ok: true, value: answer}), error => ({ok: false, value: error.message}))""",
                       command, args or {})


class DevServerTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(driver.url, PROGRAM)
        wait_until(lambda: self.session.run("return document.querySelector('.title-bar') !== null"), "the title bar")

    def tearDown(self):
        self.session.close()

    def test_pages_from_the_development_server_reach_the_commands(self):
        self.assertEqual(self.session.run("return location.href"), DEV_SERVER + "/index.html")
        self.assertEqual(invoke(self.session, "ssh_is_connected", {"connectionId": "x"}), {"ok": True, "value": "false"})
        self.assertEqual(invoke(self.session, "shell:window.list"), {"ok": True, "value": '["main"]'})

        before = set(self.session.window_handles())
        created = invoke(self.session, "shell:window.create", {
            "label": "file-explorer-x", "url": "/fileexplorer.html?connectionId=x", "title": "File Explorer",
            "width": 700, "height": 500, "decorations": False, "center": True, "resizable": True})
        self.assertEqual(created, {"ok": True, "value": "null"})
        handles = wait_until(lambda: set(self.session.window_handles()) - before, "the file-explorer window")
        self.session.switch_to(handles.pop())
        wait_until(lambda: self.session.run("return document.querySelector('.few-titlebar') !== null"),
                   "the file-explorer page")
        self.assertEqual(self.session.run("return location.href"), DEV_SERVER + "/fileexplorer.html?connectionId=x")
        self.assertEqual(invoke(self.session, "shell:window.list"),
                         {"ok": True, "value": '["file-explorer-x","main"]'})

    def test_the_embedded_pages_are_not_the_development_builds(self):
        self.session.run("location.href = 'app://main/index.html'; return null")
        self.session.run("return new Promise(done => setTimeout(() => done(null), 1000))")
        self.assertEqual(self.session.run("return location.href"), DEV_SERVER + "/index.html")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
