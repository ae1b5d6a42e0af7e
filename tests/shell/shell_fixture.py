"""A private X display with a window manager, a WebDriver for the shell's test program, and a
minimal client of the WebDriver protocol."""

import json
import os
import shlex
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
WAIT_SECONDS = 20
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"
ENTER = "\ue007"
CHOOSER_KEY_PAUSE = 0.3  # seconds
FOLDER_LISTING_PAUSE = 1.5  # seconds


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(condition, what, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class ArrivalOrder:
    """Watches a folder from a thread of its own while it is used as a context, and records the
    order in which names appear in it, as batches of the names first seen together."""

    def __init__(self, folder):
        self.folder = folder
        self.batches = []

    def __enter__(self):
        self.seen = set(os.listdir(self.folder))
        self.running = True
        self.thread = threading.Thread(target=self._watch)
        self.thread.start()
        return self

    def _look(self):
        new = set(os.listdir(self.folder)) - self.seen
        if new:
            self.batches.append(new)
            self.seen |= new

    def _watch(self):
        while self.running:
            self._look()
            time.sleep(0.0005)

    def __exit__(self, *_):
        self.running = False
        self.thread.join()
        # What came since the thread's last look, which the caller may already have seen.
        self._look()

    def follows(self, order):
        """Whether every name of `order` appeared, none before a name that comes earlier in it
        (names seen together can be in either order)."""
        place = {name: number for number, name in enumerate(order)}
        latest = -1
        for batch in self.batches:
            places = [place[name] for name in batch if name in place]
            if places and min(places) < latest:
                return False
            latest = max(places, default=latest)
        return set(order) <= self.seen


def open_file_chooser(x_helper, env, point):
    """Clicks the point (a file input, or a button that clicks one) until the shell's file chooser
    shows: the page may still be loading."""
    def chooser_shown():
        return subprocess.run([x_helper, "frame", "Choose Files"], env=env, capture_output=True).returncode == 0

    def shown():
        subprocess.run([x_helper, "click", *point], env=env, check=True)
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and not chooser_shown():
            time.sleep(0.05)
        return chooser_shown()
    wait_until(shown, "the file chooser")


def _chooser_closes(x_helper, env, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if subprocess.run([x_helper, "count", "Choose Files"], env=env, capture_output=True,
                          text=True).stdout.strip() == "0":
            return True
        time.sleep(0.05)
    return False


def choose_in_file_chooser(x_helper, env, path):
    """Answers the shell's open file chooser with a path, given to its location field in one
    paste (typed key by key, the field's completion can land between the keys): a file is chosen;
    for a folder ("/" at its end) the chooser opens it and all of it is chosen, in its order. Gives
    the time (monotonic) of the Return that gave the path."""
    with subprocess.Popen([x_helper, "clipboard", str(WAIT_SECONDS)], env=env, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, text=True) as clipboard:
        try:
            clipboard.stdin.write(path)
            clipboard.stdin.close()
            if clipboard.stdout.readline().strip() != "ready":
                raise AssertionError("the clipboard was not taken")
            # Each key after the chooser has acted on the one before: the field shows, then holds the path.
            for keys in ("Control_L+l", "Control_L+v", "Return"):
                time.sleep(CHOOSER_KEY_PAUSE)
                pressed = time.monotonic()
                subprocess.run([x_helper, "key", keys], env=env, check=True)
        finally:
            clipboard.terminate()
    if path.endswith("/"):
        # The folder is listed a moment after it opens, and select-all takes what is listed by then;
        # when the key found no list yet, it goes again.
        def taken():
            time.sleep(FOLDER_LISTING_PAUSE)
            for keys in ("Control_L+a", "Return"):
                subprocess.run([x_helper, "key", keys], env=env, check=True)
            return _chooser_closes(x_helper, env, 2)
        wait_until(taken, "the file chooser to take the folder's files")
    else:
        wait_until(lambda: _chooser_closes(x_helper, env, 1), "the file chooser closed")
    return pressed


def cancel_file_chooser(x_helper, env):
    subprocess.run([x_helper, "key", "Escape"], env=env, check=True)
    wait_until(lambda: _chooser_closes(x_helper, env, 1), "the file chooser closed")


class Display:
    """Xvfb on a display of its own, with openbox so windows can be minimised and maximised."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            self.name = ":" + numbers.readline().strip()
        # A window mapped while openbox starts may be left unmanaged: openbox says when it runs.
        self.folder = tempfile.mkdtemp(prefix="termwick-display-")
        running = os.path.join(self.folder, "window-manager-running")
        self.window_manager = subprocess.Popen(["openbox", "--startup", f"touch {shlex.quote(running)}"],
                                               env={**os.environ, "DISPLAY": self.name},
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(running), "the window manager")

    def close(self):
        for process in (self.window_manager, self.xvfb):
            process.terminate()
            process.wait(timeout=WAIT_SECONDS)
        shutil.rmtree(self.folder, ignore_errors=True)


_OPENED = "opened-addresses.txt"


class ProgramEnvironment:
    """A private home and data folder, shared by the program's runs in one test."""

    def __init__(self, display):
        self.folder = tempfile.mkdtemp(prefix="termwick-shell-test-")
        self.env = {
            **os.environ,
            "DISPLAY": display.name,
            "HOME": self.folder,
            "XDG_DATA_HOME": os.path.join(self.folder, "data"),
            "XDG_CACHE_HOME": os.path.join(self.folder, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "GSETTINGS_BACKEND": "memory",
            "NO_AT_BRIDGE": "1",
        }
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def record_opened_addresses(self):
        """Makes a script that appends each address it is given to a file the system's default
        handler for the schemes the link opener admits."""
        script = os.path.join(self.folder, "record-address")
        with open(script, "w") as out:
            out.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{os.path.join(self.folder, _OPENED)}"\n')
        os.chmod(script, 0o755)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        schemes = ["http", "https", "mailto", "tel"]
        with open(os.path.join(applications, "termwick-test-recorder.desktop"), "w") as out:
            out.write("[Desktop Entry]\nType=Application\nName=Address recorder\n"
                      f"Exec={script} %u\nNoDisplay=true\n"
                      f"MimeType={''.join(f'x-scheme-handler/{scheme};' for scheme in schemes)}\n")
        config_home = self.env["XDG_CONFIG_HOME"]
        os.makedirs(config_home, exist_ok=True)
        with open(os.path.join(config_home, "mimeapps.list"), "w") as out:
            out.write("[Default Applications]\n")
            for scheme in schemes:
                out.write(f"x-scheme-handler/{scheme}=termwick-test-recorder.desktop\n")

    def opened_addresses(self):
        """The addresses the system's default handler was given, after record_opened_addresses."""
        try:
            with open(os.path.join(self.folder, _OPENED)) as recorded:
                return recorded.read().splitlines()
        except FileNotFoundError:
            return []

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class WebDriverError(Exception):
    pass


class Session:
    """One WebDriver session: the program runs for as long as the session lasts."""

    def __init__(self, driver_url, program):
        self.driver_url = driver_url
        self.answer_seconds = 60
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "termwick",
            "webkitgtk:browserOptions": {"binary": program, "args": []},
        }}}
        created = self._request("POST", "/session", capabilities)
        self.id = created["sessionId"]
        self.capabilities = created["capabilities"]  # browserVersion: the program's own version
        self.base = f"/session/{self.id}"

    def _request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.driver_url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=self.answer_seconds) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as error:
            raise WebDriverError(error.read().decode(errors="replace")) from None

    def run(self, script, *args):
        """Runs script in the current window; a returned promise is awaited."""
        return self._request("POST", self.base + "/execute/sync", {"script": script, "args": list(args)})

    def refresh(self):
        """Loads the page again and waits until it has loaded."""
        self._request("POST", self.base + "/refresh", {})

    def set_script_timeout(self, seconds):
        """How long a script's promise may take; the driver's answer is awaited a little longer."""
        self._request("POST", self.base + "/timeouts", {"script": int(seconds * 1000)})
        self.answer_seconds = seconds + 10

    def call(self, command, args=None):
        """Calls a command through the shell's script interface: {"ok": bool, "value": answer or text}."""
        return self.run("return shellTest.settle(shellTest.shell.invoke(arguments[0], arguments[1]));",
                        command, args or {})

    def wait_for_page(self):
        wait_until(lambda: self.run("return document.getElementById('status')?.textContent") == "ready",
                   "the test page")

    def element(self, css):
        """The first element the selector finds, as a reference that scripts also take as an argument."""
        return self._request("POST", self.base + "/element", {"using": "css selector", "value": css})

    def _element_path(self, element):
        return f"{self.base}/element/{element[ELEMENT_KEY]}"

    def click(self, element):
        """A pointer click in the middle of the element, as a user makes it."""
        self._request("POST", self._element_path(element) + "/click", {})

    def clear(self, element):
        self._request("POST", self._element_path(element) + "/clear", {})

    def send_keys(self, element, text):
        """Focuses the element and types the text key by key (ENTER and the like are key codes)."""
        self._request("POST", self._element_path(element) + "/value", {"text": text})

    def window_handles(self):
        return self._request("GET", self.base + "/window/handles")

    def current_window(self):
        return self._request("GET", self.base + "/window")

    def switch_to(self, handle):
        self._request("POST", self.base + "/window", {"handle": handle})

    def rect(self):
        return self._request("GET", self.base + "/window/rect")

    def set_rect(self, **rect):
        return self._request("POST", self.base + "/window/rect", rect)

    def close(self):
        try:
            self._request("DELETE", self.base)
        except (WebDriverError, OSError):
            pass


class Driver:
    """WebKitWebDriver on a free loopback port."""

    def __init__(self, environment):
        self.port = free_port()
        # The program starts in the private folder: a save dialog opens there.
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=environment.env,
                                        cwd=environment.folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.url = f"http://127.0.0.1:{self.port}"
        wait_until(self._answers, "WebKitWebDriver")

    def _answers(self):
        try:
            with urllib.request.urlopen(self.url + "/status", timeout=2):
                return True
        except OSError:
            return False

    def session(self, program):
        session = Session(self.url, program)
        session.wait_for_page()
        return session

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT_SECONDS)


def start_desktop():
    """A display, a private environment on it and a WebDriver: what a test module shares."""
    display = Display()
    environment = ProgramEnvironment(display)
    return display, environment, Driver(environment)


def stop_desktop(display, environment, driver):
    driver.close()
    environment.close()
    display.close()
