"""Runs a native test program on a private X display with a private home, and ends with its status.
Usage: on_display.py PROGRAM [ARGUMENT...]"""

import subprocess
import sys

from shell_fixture import Display, ProgramEnvironment

RUN_SECONDS = 240


def main():
    display = Display()
    environment = ProgramEnvironment(display)
    try:
        return subprocess.run(sys.argv[1:], env=environment.env, timeout=RUN_SECONDS).returncode
    finally:
        environment.close()
        display.close()


if __name__ == "__main__":
    sys.exit(main())
