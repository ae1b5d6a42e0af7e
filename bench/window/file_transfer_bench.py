"""A 256 MB file through the page in the real window, beside the native core's own path in the
same program and session: the download into the page and its write to a local path through the
shell, the upload of bytes held in the page, with the time and the peak resident memory of the
program and its web processes (summed, sampled from /proc) for each.
Usage: file_transfer_bench.py TEST_PROGRAM X_HELPER SSHD_FOR_SCRIPTS
(the shell's test program and helpers, built in tests/shell and tests/fixtures)"""

import filecmp
import os
import pwd
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "shell"))
from shell_fixture import Display, Driver, ProgramEnvironment, wait_until  # noqa: E402
from sshd_fixture import SshServer  # noqa: E402

FILE_SIZE = 256 * 1000 * 1000
TRANSFER_SECONDS = 600


def children_of():
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    return parents


def program_processes(program):
    """The test program and every process under it (the web view's own processes)."""
    parents = children_of()
    found = set()
    for pid in parents:
        try:
            if os.readlink(f"/proc/{pid}/exe") == program:
                found.add(pid)
        except OSError:
            pass
    grew = True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in found and pid not in found:
                found.add(pid)
                grew = True
    return found


def resident_bytes(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/statm") as statm:
                total += int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        except OSError:
            pass
    return total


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


def choose_in_save_dialog(session, x_helper, env, path):
    session.run("window.saved = shellTest.settle(shellTest.shell.dialog.save("
                "{title: 'Save file', defaultPath: arguments[0]})); return null", path)
    wait_until(lambda: subprocess.run([x_helper, "frame", "Save file"], env=env, capture_output=True).returncode == 0,
               "the save dialog")
    subprocess.run([x_helper, "key", "Return"], env=env, check=True)
    wait_until(lambda: session.run("return window.saved"), "the chosen path")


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
    local = os.path.join(tempfile.mkdtemp(dir=environment.folder), "big.download")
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
        rows.append(("native: download into memory + upload", native["download"] + native["upload"], memory))
        native_down, native_up = native["download"], native["upload"]
        os.remove(os.path.join(remote, "native-up"))

        choose_in_save_dialog(session, x_helper, environment.env, local)
        with PeakMemory(program) as memory:
            page = run_in_page(session, """
                const started = performance.now();
                window.benchBytes = await shellTest.files.sftpDownload('bench', arguments[0]);
                const downloaded = performance.now();
                await shellTest.shell.writeFile(arguments[1], window.benchBytes);
                return {download: (downloaded - started) / 1000, write: (performance.now() - downloaded) / 1000};""",
                big, local)
        rows.append(("page: download + write to a local path", page["download"] + page["write"], memory))
        page_down = page["download"] + page["write"]
        down_same = filecmp.cmp(big, local, shallow=False)

        up = os.path.join(remote, "up")
        with PeakMemory(program) as memory:
            page_up = run_in_page(session, """
                const started = performance.now();
                await shellTest.files.sftpUpload('bench', arguments[0], window.benchBytes);
                return (performance.now() - started) / 1000;""", up)
        rows.append(("page: upload of bytes held in the page", page_up, memory))
        up_same = filecmp.cmp(big, up, shallow=False)
        session.close()

        print(f"{'256 MB file':44} {'seconds':>8} {'MB/s':>7} {'RSS before MB':>14} {'peak RSS MB':>12} "
              f"{'peak/size':>10}")
        for name, seconds, memory in rows:
            print(f"{name:44} {seconds:8.2f} {mb / seconds:7.1f} {memory.start / 1e6:14.0f} {memory.peak / 1e6:12.0f} "
                  f"{memory.peak / FILE_SIZE:10.2f}")
        print(f"native: download {native_down:.2f} s, upload {native_up:.2f} s; "
              f"page/native: download {page_down / native_down:.1f}x, upload {page_up / native_up:.1f}x")
        print(f"bytes identical: download {down_same}, upload {up_same}")
    finally:
        subprocess.run(["rm", "-rf", remote])
        server.close()
        driver.close()
        environment.close()
        display.close()


if __name__ == "__main__":
    main()
