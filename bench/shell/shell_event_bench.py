"""Events from a native thread into a page that decodes them: events and bytes per second, for
65,536-byte payloads every 10 ms and flat out, and the page's frame rate meanwhile.
Usage: shell_event_bench.py TEST_PROGRAM  (the shell's test program, built in tests/shell)"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "shell"))
from shell_fixture import Display, Driver, ProgramEnvironment, wait_until  # noqa: E402

PAYLOAD_BYTES = 65536
EVENTS = 300

# Counts the decoded bytes of each event and the frames painted while they arrive.
MEASURE = """
const bench = {events: 0, bytes: 0, first: 0, last: 0, frames: 0, painting: true};
window.bench = bench;
const frame = () => { bench.frames++; if (bench.painting) requestAnimationFrame(frame); };
requestAnimationFrame(frame);
return shellTest.shell.listen(arguments[0], (payload) => {
  const now = performance.now();
  if (bench.events === 0) { bench.first = now; bench.frames = 0; }
  bench.events++; bench.bytes += payload.length; bench.last = now;
}).then(() => null);
"""


def measure(session, name, interval_ms):
    session.run(MEASURE, name)
    session.call("test_emit_from_thread",
                 {"event": name, "count": EVENTS, "bytes": PAYLOAD_BYTES, "intervalMs": interval_ms})
    wait_until(lambda: session.run("return window.bench.events") >= EVENTS, name, seconds=120)
    result = session.run("window.bench.painting = false; return window.bench")
    seconds = (result["last"] - result["first"]) / 1000
    return {
        "events/s": (result["events"] - 1) / seconds,
        "MB/s of bytes": result["bytes"] / seconds / 1e6,
        "MB/s of JSON text": result["bytes"] * 3.8 / seconds / 1e6,
        "frames/s": result["frames"] / seconds,
    }


def main():
    display = Display()
    environment = ProgramEnvironment(display)
    driver = Driver(environment)
    try:
        session = driver.session(sys.argv[1])
        for name, interval in (("bench-every-10ms", 10), ("bench-flat-out", 0)):
            figures = measure(session, name, interval)
            print(f"{name}: " + ", ".join(f"{value:.1f} {unit}" for unit, value in figures.items()))
        session.close()
    finally:
        driver.close()
        environment.close()
        display.close()


if __name__ == "__main__":
    started = time.monotonic()
    main()
    print(f"total {time.monotonic() - started:.1f} s")
