"""A 256 MB file through the page in the real window, beside the native core's own path in the
same program and session: the download and its write to the path chosen in the save dialog, the
upload of bytes held in the page, the upload of a file picked in the shell's file chooser (answered
with real keys in a window that no WebDriver session drives, since the engine hands a driven
window's chooser to the session), and the engine's own crossing (the same bytes to the shell and
back, no server), with the time and the peak resident memory of the program and its web processes
(summed, sampled from /proc) for each, and the aims beside the figures.
Usage: file_transfer_bench.py TEST_PROGRAM X_HELPER SSHD_FOR_SCRIPTS
(the shell's test program and helpers, built in tests/shell and tests/fixtures)"""

import filecmp
import os
import pwd
import subprocess
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "shell"))
from shell_fixture import (Display, Driver, ProgramEnvironment, choose_in_file_chooser, open_file_chooser,  # noqa: E402
                           wait_until)
from sshd_fixture import SshServer  # noqa: E402
from process_memory import program_processes, resident_bytes  # noqa: E402

FILE_SIZE = 256 * 1000 * 1000
TRANSFER_SECONDS = 600


class PeakMemory:
    """Samples the summed resident size of the processes every 10 ms while it runs."""

    def __init__(self, program):
        self.program = program
        self.pids = program_processes(program)

    def __enter__(self):
        self.peak = self.start = resident_bytes(self.pids)
        self.running = True
        self.thread = threading.Thread(target=self._sample)
        self.thread.start()
        return self

    def _sample(self):
        while self.running:
            self.peak = max(self.peak, resident_bytes(self.pids))
            time.sleep(0.01)

    def __exit__(self, *_):
        self.running = False
        self.thread.join()


def run_in_page(session, script, *args):
    """Starts an async script in the page and waits for its outcome, beyond WebDriver's time-outs."""
    session.run("window.benchDone = null; shellTest.settle((async () => {" + script + "})())"
                ".then((outcome) => { window.benchDone = outcome; }); return null", *args)
    outcome = wait_until(lambda: session.run("return window.benchDone"), "the page's transfer",
                         seconds=TRANSFER_SECONDS)
    if not outcome["ok"]:
        raise RuntimeError(f"the page's transfer failed: {outcome['value']}")
    return outcome["value"]


def choose_in_save_dialog(session, x_helper, env, name):
    """Accepts the offered name in the save dialog; gives the path it chose."""
    session.run("window.saved = shellTest.settle(shellTest.shell.dialog.save("
                "{title: 'Save file', defaultPath: arguments[0]})); return null", name)
    wait_until(lambda: subprocess.run([x_helper, "frame", "Save file"], env=env, capture_output=True).returncode == 0,
               "the save dialog")
    subprocess.run([x_helper, "key", "Return"], env=env, check=True)
    saved = wait_until(lambda: session.run("return window.saved"), "the chosen path")
    if not saved["ok"] or saved["value"] is None:
        raise RuntimeError(f"the save dialog chose nothing: {saved['value']}")
    return saved["value"]


def open_picking_window(session, folder):
    """Opens an undriven window over the driven one, whose page sends what is picked in its file
    input into the remote folder. Gives where the input is on the screen."""
    rect = session.rect()
    box = session.run("const r = document.getElementById('file-picker').getBoundingClientRect();"
                      "return [r.x + 10, r.y + r.height / 2]")
    picker = [str(int(rect["x"] + box[0])), str(int(rect["y"] + box[1]))]
    created = session.call("shell:window.create", {
        "label": "file-explorer-bench", "url": f"/index.html?connection=bench&upload={urllib.parse.quote(folder)}",
        "width": rect["width"], "height": rect["height"], "center": True, "decorations": False, "automation": False})
    if not created["ok"]:
        raise RuntimeError(created["value"])
    return picker


def upload_picked(x_helper, env, picker, local, folder):
    """Picks `local` with real clicks and keys; gives the seconds from the chooser's closing to the
    whole file on the server, as the page took them, and from the key that chose it."""
    open_file_chooser(x_helper, env, picker)
    chosen = choose_in_file_chooser(x_helper, env, local)
    timing = os.path.join(folder, ".seconds")
    wait_until(lambda: os.path.exists(timing) and os.path.getsize(timing) > 0, "the picked file's upload",
               seconds=TRANSFER_SECONDS)
    from_key = time.monotonic() - chosen
    with open(timing) as seconds:
        return float(seconds.read()), from_key


# A byte answer is either the bytes or a handle to them in the shell that reads them on request.
READ_ANSWER = "const bytesOf = async (answer) => answer instanceof Uint8Array ? answer : await answer.read();"


def main():
    program, x_helper, sshd_program = (os.path.realpath(argument) for argument in sys.argv[1:4])
    display = Display()
    environment = ProgramEnvironment(display)
    driver = Driver(environment)
    server = SshServer(sshd_program)
    owner = pwd.getpwnam(server.user)
    remote = os.path.join(server.home, f"termwick-window-bench-{os.getpid()}")
    os.makedirs(remote)
    os.chown(remote, owner.pw_uid, owner.pw_gid)
    big = os.path.join(remote, "big")
    with open(big, "wb") as original:
        for _ in range(FILE_SIZE // 1_000_000):
            original.write(os.urandom(1_000_000))
    mb = FILE_SIZE / 1e6
    rows = []
    try:
        session = driver.session(program)
        outcome = session.call("sftp_connect", server.connect_arguments("bench"))
        if not outcome["ok"]:
            raise RuntimeError(outcome["value"])

        with PeakMemory(program) as memory:
            native = session.call("test_native_transfer", {"connectionId": "bench", "path": big,
                                                           "upPath": os.path.join(remote, "native-up")})["value"]
        if "error" in native:
            raise RuntimeError(native["error"])
        native_down, native_up = native["download"], native["upload"]
        rows.append(("native: download into memory + upload", native_down + native_up, memory, ""))
        os.remove(os.path.join(remote, "native-up"))

        picked_folder = os.path.join(remote, "picked")
        os.mkdir(picked_folder)
        os.chown(picked_folder, owner.pw_uid, owner.pw_gid)
        picked_up = os.path.join(picked_folder, "big")
        picker = open_picking_window(session, picked_folder)
        time.sleep(2)  # its page loads, and its web process counts from the start
        with PeakMemory(program) as memory:
            page_picked, picked_from_key = upload_picked(x_helper, environment.env, picker, big, picked_folder)
        picked_same = filecmp.cmp(big, picked_up, shallow=False)
        subprocess.run(["rm", "-rf", picked_folder])
        rows.append(("page: upload of a picked file", page_picked, memory,
                     f"time <= 1.5x native ({page_picked / native_up:.1f}x), growth <= 1.5x file"))

        local = choose_in_save_dialog(session, x_helper, environment.env, "big.download")
        with PeakMemory(program) as memory:
            page_down = run_in_page(session, """
                const started = performance.now();
                const downloaded = await shellTest.files.sftpDownload('bench', arguments[0]);
                await shellTest.shell.writeFile(arguments[1], downloaded);
                return (performance.now() - started) / 1000;""", big, local)
        down_same = filecmp.cmp(big, local, shallow=False)
        os.remove(local)
        rows.append(("page: download + write to the chosen path", page_down, memory,
                     f"time <= 1.5x native ({page_down / native_down:.1f}x), growth <= 2x file"))

        with PeakMemory(program) as memory:
            crossing = run_in_page(session, READ_ANSWER + """
                window.benchBytes = null;
                const bytes = new Uint8Array(arguments[0]);
                crypto.getRandomValues(bytes.subarray(0, 65536));
                const started = performance.now();
                const back = await bytesOf(await shellTest.shell.invoke('test_echo_bytes', {data: bytes}));
                const seconds = (performance.now() - started) / 1000;
                let same = back.length === bytes.length;
                for (let i = 0; same && i < bytes.length; i += 4099) same = back[i] === bytes[i];
                return {seconds, same};""", FILE_SIZE)
        rows.append(("engine: the same bytes to the shell and back", crossing["seconds"], memory,
                     "reference for the upload"))

        run_in_page(session, READ_ANSWER + """
            window.benchBytes = await bytesOf(await shellTest.files.sftpDownload('bench', arguments[0]));
            return window.benchBytes.length;""", big)
        up = os.path.join(remote, "up")
        with PeakMemory(program) as memory:
            page_up = run_in_page(session, """
                const started = performance.now();
                await shellTest.files.sftpUpload('bench', arguments[0], window.benchBytes);
                return (performance.now() - started) / 1000;""", up)
        up_same = filecmp.cmp(big, up, shallow=False)
        rows.append(("page: upload of bytes held in the page", page_up, memory,
                     f"time <= 3x native ({page_up / native_up:.1f}x), growth <= 3x file"))
        session.close()

        print(f"{'256 MB file':46} {'seconds':>8} {'MB/s':>7} {'RSS before MB':>14} {'peak RSS MB':>12} "
              f"{'peak/size':>10} {'growth/size':>12}  aim")
        for name, seconds, memory, aim in rows:
            print(f"{name:46} {seconds:8.2f} {mb / seconds:7.1f} {memory.start / 1e6:14.0f} {memory.peak / 1e6:12.0f} "
                  f"{memory.peak / FILE_SIZE:10.2f} {(memory.peak - memory.start) / FILE_SIZE:12.2f}  {aim}")
        print(f"native: download {native_down:.2f} s, upload {native_up:.2f} s; picked upload from the key that "
              f"chose the file in the chooser {picked_from_key:.2f} s (the row: from the chooser's closing)")
        print(f"bytes identical (aim: all): download {down_same}, upload {up_same}, "
              f"picked upload {picked_same}, engine crossing {crossing['same']}")
    finally:
        subprocess.run(["rm", "-rf", remote])
        server.close()
        driver.close()
        environment.close()
        display.close()


if __name__ == "__main__":
    main()
