"""Installs the Debian package on this machine, starts the installed program under Xvfb, sees
its main window with the product's title and icon, then removes the package and checks that
nothing it brought is left. Prints the package's size and the start times.
Usage: install_test.py PACKAGE.deb [DEVELOPMENT_PROGRAM]"""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "shell"))
from shell_fixture import Display, ProgramEnvironment, wait_until  # noqa: E402

PACKAGE = os.path.abspath(sys.argv[1])
DEVELOPMENT_PROGRAM = sys.argv[2] if len(sys.argv) > 2 else None
INSTALLED_PROGRAM = "/usr/bin/termwick"
TITLE = "Termwick"


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def package_files():
    """The paths the package installs, folders included, from its listing."""
    paths = []
    for line in run("dpkg-deb", "-c", PACKAGE).splitlines():
        path = line.split(None, 5)[5].split(" -> ")[0]
        paths.append(path[1:].rstrip("/") or "/")
    return paths


def mapped_window_id(env, title):
    """The id of a viewable top-level window with this title, or None."""
    found = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    for line in found.splitlines():
        named = re.match(r'\s*(0x[0-9a-f]+) "(.*?)":', line)
        if named and named.group(2) == title:
            window = named.group(1)
            state = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True).stdout
            if "Map State: IsViewable" in state:
                return window
    return None


def start_and_time(program, env):
    """Starts the program; returns (process, window id, seconds from start to the mapped window)."""
    started = time.monotonic()
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = wait_until(lambda: process.poll() is None and mapped_window_id(env, TITLE), "the main window", 60)
    return process, window, time.monotonic() - started


def stop(process):
    process.terminate()
    process.wait(timeout=10)


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        cls.environment = ProgramEnvironment(cls.display)

    @classmethod
    def tearDownClass(cls):
        cls.environment.close()
        cls.display.close()

    def test_icons_are_real_files_of_their_formats(self):
        icons = os.path.join(os.path.dirname(PACKAGE), "packaging", "icons")
        for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
            self.assertEqual(run("/usr/bin/identify", "-format", "%m %wx%h", os.path.join(icons, name)),
                             f"PNG {size}x{size}")
        # An icon file whose 256-pixel image is stored as PNG, as Windows expects, the smaller ones as bitmaps.
        self.assertTrue(run("file", os.path.join(icons, "icon.ico")).split(": ", 1)[1].startswith("MS Windows icon resource - 7 icons"))
        frames = run("/usr/bin/identify", "-format", "%w ", os.path.join(icons, "icon.ico")).split()
        self.assertEqual(frames, ["256", "128", "64", "48", "32", "24", "16"])
        listing = run("icns2png", "-l", os.path.join(icons, "icon.icns"))
        for size in ("16x16", "32x32", "128x128", "256x256"):
            self.assertIn(f" {size} 32-bit icon", listing)

    def test_lintian_finds_no_error(self):
        result = subprocess.run(["lintian", "--fail-on", "error", PACKAGE], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_install_start_and_remove_leaves_nothing(self):
        files = package_files()
        self.assertIn(INSTALLED_PROGRAM, files)
        self.assertFalse([f for f in files if "test" in os.path.basename(f) or "WebDriver" in f], files)
        run("apt-get", "install", "-y", "-qq", PACKAGE, env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
        try:
            self.assertTrue(os.access(INSTALLED_PROGRAM, os.X_OK))
            desktop = "/usr/share/applications/com.user.termwick.desktop"
            run("desktop-file-validate", desktop)
            for size in ("32x32", "128x128", "256x256"):
                self.assertTrue(os.path.isfile(f"/usr/share/icons/hicolor/{size}/apps/termwick.png"), size)

            env = self.environment.env
            process, window, seconds = start_and_time(INSTALLED_PROGRAM, env)
            try:
                # Width and height, then the pixels.
                icon = run("xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON", env=env)
                self.assertTrue(icon.startswith("_NET_WM_ICON(CARDINAL) = 256, 256, "), icon[:100])
                wm_class = run("xprop", "-id", window, "WM_CLASS", env=env)
                self.assertIn('"termwick"', wm_class)
            finally:
                stop(process)
            print(f"\ninstalled program: start to window mapped {seconds * 1000:.0f} ms", file=sys.stderr)
            if DEVELOPMENT_PROGRAM:
                process, _, seconds = start_and_time(DEVELOPMENT_PROGRAM, env)
                stop(process)
                print(f"development build: start to window mapped {seconds * 1000:.0f} ms", file=sys.stderr)
        finally:
            run("apt-get", "purge", "-y", "-qq", "termwick", env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
        self.assertNotEqual(subprocess.run(["dpkg", "-s", "termwick"], capture_output=True).returncode, 0)
        left = [f for f in files if os.path.isfile(f) or os.path.islink(f)]
        self.assertEqual(left, [])
        left_folders = [f for f in files if os.path.isdir(f) and not os.listdir(f)]
        self.assertEqual(left_folders, [])


if __name__ == "__main__":
    print(f"package: {PACKAGE} ({os.path.getsize(PACKAGE) / 1e6:.1f} MB)", file=sys.stderr)
    unittest.main(argv=sys.argv[:1], verbosity=2)
