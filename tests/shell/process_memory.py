"""The summed resident size of a program and, where asked, every process under it (the web view's
own processes), read from /proc."""

import os
import subprocess


def _parents():
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    return parents


def _under(pid, ancestor, parents):
    while pid in parents and pid != ancestor:
        pid = parents[pid]
    return pid == ancestor


def program_processes(program, under=None, descendants=True):
    """The processes running the program (only those under the process `under`, when given), and
    every process under them unless descendants is false."""
    parents = _parents()
    found = set()
    for pid in parents:
        try:
            if os.readlink(f"/proc/{pid}/exe") == program and (under is None or _under(pid, under, parents)):
                found.add(pid)
        except OSError:
            pass
    grew = descendants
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


def built_with_address_sanitizer(program):
    """Whether the program runs on the address sanitizer's allocator, which keeps freed memory
    resident in its quarantine, so that resident sizes say nothing of what the program holds."""
    libraries = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    return "libasan" in libraries
