"""The main window, measured in the real program under Xvfb against the fixture's sshd on
loopback, each figure beside a reference from the same run:
  - terminal output end to end (a stream printed by cat on the server, until its last line is on
    the screen), beside xterm.js alone fed the same chunks from memory in the same window, and
    beside the output reader's design ceiling;
  - keystroke echo (key pressed until its echo is on the screen) in one tab while another tab
    streams, beside the same with nothing streaming;
  - Connect pressed until the first prompt is on the screen, beside `ssh -tt` until its first
    prompt byte;
  - four tabs streaming colour-heavy output at once (SGR runs, 256 colours and 24-bit colour) for
    SECONDS: whether every tab got every byte, the peak memory of the program and its web
    processes beside what they held before, and keystroke echo in a fifth tab meanwhile, beside
    the echo with nothing streaming.
Usage: python3 bench/window/main_window_bench.py BUILD_FOLDER [MB] [SECONDS]"""

import os
import pty
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tests", "shell"))

from main_window import Login, MainWindow, with_control  # noqa: E402
from shell_fixture import ENTER, Display, Driver, ProgramEnvironment, wait_until  # noqa: E402
from sshd_fixture import SshServer  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from file_transfer_bench import PeakMemory  # noqa: E402

XTERM_SCRIPT = os.path.join(REPO, "ui", "node_modules", "@xterm", "xterm", "lib", "xterm.js")
READER_SOURCE = os.path.join(REPO, "src", "ssh", "output_reader.cpp")
ECHO_KEYS = 60
COLOUR_TABS = 4
COLOUR_DRAIN_SECONDS = 300  # for the page to take in what the streams left on the way
CONNECTS = 8
END_MARK = "$((1000 + 234))-end"  # printed as 1234-end, so the typed line never matches

# Resolves with the time the screen of the terminal shown first holds a row `done(rows)` accepts,
# measured from the performance.now() value the caller records in window.benchStart.
WATCH_SCREEN = """
    const done = new Function('rows', arguments[0]);
    const screen = () => {
        const view = [...document.querySelectorAll('.terminal-container .xterm')].find(v => v.offsetParent !== null);
        return view ? [...view.querySelectorAll('.xterm-rows > div')].map(r => r.textContent.replace(/\\u00a0/g, ' ').trimEnd()) : [];
    };
    window.benchSeen = new Promise(resolve => {
        const observer = new MutationObserver(() => {
            if (done(screen())) {
                const seen = performance.now();
                observer.disconnect();
                requestAnimationFrame(() => resolve({seen: seen - window.benchStart, painted: performance.now() - window.benchStart}));
            }
        });
        observer.observe(document.body, {subtree: true, childList: true, characterData: true});
    });
    return null"""

# The bytes of a shell event's detail, carried as base64 or as a JSON array of numbers.
EVENT_BYTES = """
    const eventBytes = d => d.bytes !== undefined
        ? (Uint8Array.fromBase64 ? Uint8Array.fromBase64(d.bytes) : Uint8Array.from(atob(d.bytes), c => c.charCodeAt(0)))
        : Uint8Array.from(JSON.parse(d.payload));
"""

# Checks each connection's output as it arrives, without keeping it: after the marker BEGIN:,
# whole copies of the block (sum and position-weighted sum of its bytes), then :END.
CHECK_BLOCKS = """
    const [blockLength, blockSum, blockWeighted] = arguments;
    const marker = [...'BEGIN:'].map(c => c.charCodeAt(0));
    const checks = window.benchChecks = {};
    const scratch = new Uint8Array(65536);
    // xterm.js throws away a write once too much waits in it, with this complaint.
    window.benchDiscarded = 0;
    const discarded = text => { if (/discarded/.test(String(text))) window.benchDiscarded++; };
    window.addEventListener('error', e => discarded(e.message));
    window.addEventListener('unhandledrejection', e => discarded(e.reason?.message ?? e.reason));
    const check = name => checks[name] ??= {phase: 'find', matched: 0, at: 0, sum: 0, weighted: 0, blocks: 0, bad: 0, bytes: 0};
    const feed = (c, x) => {
        if (c.phase === 'in') {
            if (c.at === 0 && x === 58) { c.phase = 'end'; c.matched = 1; return; }
            c.sum = (c.sum + x) | 0;
            c.weighted = (c.weighted + Math.imul(x, ++c.at)) | 0;
            if (c.at === blockLength) {
                c.blocks++;
                if (c.sum !== blockSum || c.weighted !== blockWeighted) c.bad++;
                c.at = c.sum = c.weighted = 0;
            }
        } else if (c.phase === 'find') {
            c.matched = x === marker[c.matched] ? c.matched + 1 : (x === marker[0] ? 1 : 0);
            if (c.matched === marker.length) c.phase = 'in';
        } else if (c.phase === 'end') {
            c.matched = x === ':END'.charCodeAt(c.matched) ? c.matched + 1 : -1;
            if (c.matched === 4 || c.matched < 0) c.phase = c.matched === 4 ? 'done' : 'broken';
        }
    };
    window.addEventListener('termwick-shell-event', e => {
        const d = e.detail;
        if (!d.name.startsWith('ssh-data-')) return;
        const c = check(d.name);
        if (c.phase === 'done' || c.phase === 'broken') return;
        if (d.bytes !== undefined) {
            const {written} = scratch.setFromBase64(d.bytes);  // no array of its own to collect
            c.bytes += written;
            for (let i = 0; i < written; i++) feed(c, scratch[i]);
            return;
        }
        // A JSON array of numbers, read without building it.
        const text = d.payload;
        let value = 0;
        for (let i = 1; i < text.length; i++) {
            const code = text.charCodeAt(i);
            if (code >= 48 && code <= 57) { value = value * 10 + code - 48; continue; }
            c.bytes++;
            feed(c, value);
            value = 0;
        }
    });
    return null"""

# Records performance.now() in window.benchStart at the next event of a kind, in the capture phase.
MARK_START_AT = """
    window.benchStart = undefined;
    document.addEventListener(arguments[0], () => { window.benchStart ??= performance.now(); }, {capture: true, once: true});
    return null"""


def progress(text):
    print(f"... {text}", file=sys.stderr, flush=True)


def reader_ceiling():
    """The most a terminal connection's reader hands on: one buffer per pass, in bytes per second."""
    with open(READER_SOURCE) as source:
        text = source.read()
    buffer = int(re.search(r"kReadBufferBytes\s*=\s*([\d']+)", text).group(1).replace("'", ""))
    interval = int(re.search(r"kPassInterval\{(\d+)\}", text).group(1))
    return buffer / (interval / 1000)


def make_stream(folder, size):
    """Text like a build log: numbered lines, some coloured, some with UTF-8."""
    path = os.path.join(folder, "stream.txt")
    lines = []
    for n in range(1000):
        body = f"{n:06d} compiling module_{n % 97:02d}/source_{n:04d}.cpp -O2 -Wall -Wextra"
        if n % 10 == 0:
            body = f"\033[32m{body}\033[0m warning: ünused variable ‘x’"
        lines.append(body.ljust(100)[:120] + "\n")
    block = "".join(lines).encode()
    with open(path, "wb") as stream:
        written = 0
        while written < size - 1:
            part = block[:size - 1 - written]
            stream.write(part)
            written += len(part)
        stream.write(b"\n")
    os.chmod(path, 0o644)
    return path


def make_colour_block():
    """Lines as a colourful build or log viewer prints them: SGR runs, 256 colours, 24-bit colour;
    the bytes the terminal gets, line ends as the pseudo-terminal turns them."""
    lines = []
    for n in range(2000):
        parts = [f"\033[1;3{n % 8}m{n:05d}\033[0m "]
        for k in range(6):
            c = (n * 7 + k * 31) % 256
            parts.append(f"\033[38;5;{c}mword{k}\033[0m ")
        r, g, b = (n * 13) % 256, (n * 29) % 256, (n * 47) % 256
        parts.append(f"\033[38;2;{r};{g};{b};48;2;{b};{r};{g}m24-bit \u2588\u2593\u2592\033[0m")
        parts.append(f" \033[4;9{n % 8}munder\033[24m \033[7mrev\033[27m")
        lines.append("".join(parts) + "\n")
    return "".join(lines).encode()


def block_checks(block):
    """What CHECK_BLOCKS computes for one whole block, as the page's 32-bit signed integers."""
    signed = lambda v: ((v + 2**31) % 2**32) - 2**31
    weighted = 0
    for at, x in enumerate(block, 1):
        weighted += x * at
    return len(block), signed(sum(block)), signed(weighted)


def median_p95(values):
    ordered = sorted(values)
    return statistics.median(ordered), ordered[min(len(ordered) - 1, round(0.95 * (len(ordered) - 1)))]


class Bench:
    def __init__(self, build, megabytes):
        self.build, self.size = os.path.abspath(build), int(megabytes * 1_000_000)
        self.display = Display()
        self.server = SshServer(os.path.join(build, "tests", "fixtures", "termwick_sshd_fixture"))
        self.environment = ProgramEnvironment(self.display)
        self.driver = Driver(self.environment)
        self.folder = tempfile.mkdtemp(prefix="termwick-window-bench-")
        os.chmod(self.folder, 0o755)
        self.window = None

    def close(self):
        if self.window:
            self.window.close()
        self.driver.close()
        self.environment.close()
        self.server.close()
        self.display.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self):
        self.window = MainWindow(self.driver.url, os.path.join(self.build, "tests", "shell", "termwick_ui_test_program"),
                                 os.path.join(self.build, "tests", "shell", "x_helper"), self.environment.env)
        self.window.session.set_script_timeout(600)

    def password(self):
        return Login.by_password(self.server.password)

    def watch(self, done_body):
        self.window.run(WATCH_SCREEN, done_body)

    def seen(self):
        return self.window.run("return window.benchSeen")

    def throughput(self):
        window = self.window
        stream = make_stream(self.folder, self.size)
        window.connect(self.server, self.password())
        rows, columns = map(int, window.command("stty size")[0].split())
        window.run("""
            window.benchPayloads = [];
            window.benchRecord = e => {
                if (e.detail.name.startsWith('ssh-data-')) window.benchPayloads.push(e.detail);
            };
            window.addEventListener('termwick-shell-event', window.benchRecord);
            return null""")
        window.run(MARK_START_AT, "keydown")
        self.watch("return rows.includes('1234-end')")
        window.type(f"cat {stream}; echo {END_MARK}" + ENTER)
        progress("streaming")
        ours = self.seen()
        progress("streamed; xterm.js alone")
        # What came after the stream; the rows after this one keep none of their events.
        window.run("window.benchPayloads.push(null); window.removeEventListener('termwick-shell-event', window.benchRecord);"
                   " return null")

        with open(XTERM_SCRIPT) as script:
            window.run("(0, eval)(arguments[0]); return null", script.read())
        reference = {}
        for paced in (False, True):
            reference[paced] = window.run(EVENT_BYTES + """
                const paced = arguments[0];
                const end = window.benchPayloads.indexOf(null);
                const chunks = window.benchPayloads.slice(0, end).map(eventBytes);
                const live = [...document.querySelectorAll('.terminal-container .xterm')].find(v => v.offsetParent !== null);
                const box = live.parentElement.getBoundingClientRect();
                const holder = document.createElement('div');
                Object.assign(holder.style, {position: 'fixed', left: box.left + 'px', top: box.top + 'px',
                    width: box.width + 'px', height: box.height + 'px', zIndex: 1000});
                document.body.appendChild(holder);
                const term = new Terminal({cursorBlink: true, fontSize: 14, scrollback: 10000, allowProposedApi: true,
                    fontFamily: '"Cascadia Code", "Fira Code", "JetBrains Mono", Consolas, monospace',
                    theme: {background: '#1a1b26', foreground: '#a9b1d6'}});
                term.open(holder);
                term.resize(arguments[1], arguments[2]);
                const bytes = chunks.reduce((n, c) => n + c.length, 0);
                return new Promise(resolve => requestAnimationFrame(() => {
                    const start = performance.now();
                    const finish = () => requestAnimationFrame(() => {
                        const ms = performance.now() - start;
                        term.dispose();
                        holder.remove();
                        resolve({ms, bytes, chunks: chunks.length});
                    });
                    if (!paced) {
                        chunks.forEach((c, i) => term.write(c, i === chunks.length - 1 ? finish : undefined));
                        return;
                    }
                    let next = 0;
                    const feed = () => {
                        const last = next === chunks.length - 1;
                        term.write(chunks[next++], last ? finish : undefined);
                        if (!last) setTimeout(feed, 10);
                    };
                    feed();
                }));""", paced, columns, rows)
        window.run("window.benchPayloads = []; return null")
        window.close_tab(0)
        return ours, reference

    def echo_latency(self, streaming):
        """Per key: key pressed until its echo is on the screen of the tab shown, in ms."""
        window = self.window
        window.connect(self.server, self.password())
        if streaming:
            stream = os.path.join(self.folder, "stream.txt")
            window.type(f"cat {stream} {stream} {stream}" + ENTER)
            window.connect(self.server, self.password())
        latencies = self.echo_keys(ECHO_KEYS)
        for _ in range(len(window.tabs())):
            window.close_tab(0)
        return latencies

    def echo_keys(self, keys, until=None):
        """Types keys into the tab shown, each once the previous echo is painted, until that many
        or the time `until` (monotonic seconds); per key, in ms."""
        window = self.window
        window.type("x")  # dash echoes through the terminal driver: wait for the first to settle
        window.wait_for_rows(lambda rows: [r for r in rows if r][-1:] == ["$ x"], "the first echo")
        typed = "x"
        latencies = []
        for n in range(keys):
            if until is not None and time.monotonic() >= until:
                break
            key = "abcdefghijklmnopqrstuvwxyz"[n % 26]
            typed += key
            window.run(MARK_START_AT, "keydown")
            self.watch(f"return rows.filter(r => r).slice(-1)[0] === {('$ ' + typed)!r}")
            window.type(key)
            latencies.append(self.seen()["painted"])
            if len(typed) > 40:
                window.type(with_control("u") + "x")  # the terminal driver's line kill, then a fresh line
                window.wait_for_rows(lambda rows: [r for r in rows if r][-1:] == ["$ x"], "the echo on a fresh line")
                typed = "x"
        window.type(with_control("u"))
        return latencies

    def colour_streams(self, seconds):
        """COLOUR_TABS tabs print the colour block over and over for `seconds` while a further tab
        times echoes; then every tab's bytes are checked."""
        window = self.window
        block = make_colour_block()
        path = os.path.join(self.folder, "colour.txt")
        with open(path, "wb") as out:
            out.write(block)
        os.chmod(path, 0o644)
        expected = block_checks(block.replace(b"\n", b"\r\n"))
        window.run(CHECK_BLOCKS, *expected)
        for _ in range(COLOUR_TABS + 1):
            window.connect(self.server, self.password())
        program = os.path.join(self.build, "tests", "shell", "termwick_ui_test_program")
        with PeakMemory(program) as memory:
            for tab in range(COLOUR_TABS):
                window.select_tab(tab)
                # The markers are split in the command, so its echo does not hold them.
                window.type(f"stty -echo; printf 'BEG''IN:'; end=$(($(date +%s) + {seconds:.0f}));"
                            f" while [ $(date +%s) -lt $end ]; do cat {path}; done; printf ':E''ND'; stty echo" + ENTER)
            last_started = time.monotonic()
            window.select_tab(COLOUR_TABS)
            progress(f"{COLOUR_TABS} tabs streaming colour; echo in another")
            # Bounded memory peaks as high in the second half as in the first.
            with PeakMemory(program) as first_half:
                echoes = self.echo_keys(10_000, until=last_started + seconds / 2)
            with PeakMemory(program) as second_half:
                echoes += self.echo_keys(10_000, until=last_started + seconds)
            progress("colour streams ending")
            deadline = time.monotonic() + COLOUR_DRAIN_SECONDS
            while time.monotonic() < deadline and window.run(
                    "return Object.values(window.benchChecks).filter(c => c.phase === 'done' || c.phase === 'broken').length"
                    ) < COLOUR_TABS:
                time.sleep(0.5)
        checks = window.run("return window.benchChecks")
        discarded = window.run("return window.benchDiscarded")
        for _ in range(len(window.tabs())):
            window.close_tab(0)
        return list(checks.values()), discarded, (memory, first_half, second_half), echoes, len(block.replace(b"\n", b"\r\n"))

    def connect_times(self):
        """Connect pressed until the new tab's first prompt is painted, in ms; the first, which
        records the host key, is left out."""
        window = self.window
        times = []
        for n in range(CONNECTS + 1):
            window.open_dialog()
            window.fill_dialog(self.server, Login.by_key(self.server.ed25519_key))
            window.run(MARK_START_AT, "click")
            self.watch("const filled = rows.filter(r => r); return filled.length > 0 && filled[filled.length - 1] === '$'")
            window.submit()
            result = self.seen()
            wait_until(lambda: len(window.tabs()) == 1, "the tab")
            window.close_tab(0)
            if n > 0:
                times.append(result["painted"])
        return times

    def ssh_connect_times(self):
        """`ssh -tt` with the same key: started until the first prompt byte, in ms."""
        times = []
        for n in range(CONNECTS + 1):
            command = ["ssh", "-tt", "-F", "/dev/null", "-i", self.server.ed25519_key, "-p", str(self.server.port),
                       "-o", "StrictHostKeyChecking=no", "-o", f"UserKnownHostsFile={self.folder}/known_hosts",
                       "-o", "BatchMode=yes", "-o", "IdentitiesOnly=yes", f"{self.server.user}@{self.server.host}"]
            leader, follower = pty.openpty()
            start = time.monotonic()
            process = subprocess.Popen(command, stdin=follower, stdout=follower, stderr=follower)
            os.close(follower)
            seen = b""
            deadline = start + 20
            while b"$ " not in seen and time.monotonic() < deadline:
                ready, _, _ = select.select([leader], [], [], 0.5)
                if ready:
                    seen += os.read(leader, 65536)
            elapsed = (time.monotonic() - start) * 1000
            os.write(leader, b"exit\r")
            process.wait(timeout=20)
            os.close(leader)
            if b"$ " not in seen:
                raise RuntimeError("ssh -tt showed no prompt: " + seen.decode(errors="replace"))
            if n > 0:
                times.append(elapsed)
        return times


def report_throughput(ours, reference, megabytes):
    flat, paced = reference[False], reference[True]
    rate = lambda ms: flat["bytes"] / ms / 1000  # MB/s
    ceiling = reader_ceiling() / 1e6
    ours_rate = rate(ours["painted"])
    print(f"(a) terminal output: {megabytes:g} MB file, {flat['bytes'] / 1e6:.1f} MB on the terminal"
          f" in {flat['chunks']} chunks")
    print(f"    ours, cat on the server to the last line painted   {ours_rate:6.2f} MB/s")
    print(f"    xterm.js alone, same chunks from memory, flat out  {rate(flat['ms']):6.2f} MB/s"
          f"   ours = {100 * ours_rate / rate(flat['ms']):.0f} %")
    print(f"    xterm.js alone, same chunks, one per 10 ms         {rate(paced['ms']):6.2f} MB/s"
          f"   ours = {100 * ours_rate / rate(paced['ms']):.0f} %")
    print(f"    the output reader's design ceiling                 {ceiling:6.2f} MB/s"
          f"   ours = {100 * ours_rate / ceiling:.0f} %")


def report_echo(idle, busy):
    print(f"(b) keystroke echo, key pressed to echo painted, {len(busy)} keys")
    for name, values in (("while another tab streams", busy), ("with nothing streaming", idle)):
        median, p95 = median_p95(values)
        print(f"    {name:26} median {median:6.1f} ms   95th percentile {p95:6.1f} ms")


def report_connect(ours, reference):
    print(f"(c) connect to the first prompt, median of {len(ours)} (after one that records the host key)")
    print(f"    ours, Connect pressed to the prompt painted   {statistics.median(ours):6.1f} ms"
          f"   (min {min(ours):.1f}, max {max(ours):.1f})")
    print(f"    ssh -tt, started to the first prompt byte     {statistics.median(reference):6.1f} ms"
          f"   (min {min(reference):.1f}, max {max(reference):.1f})")
    print(f"    ours / ssh -tt = {statistics.median(ours) / statistics.median(reference):.2f}")


def report_colour(checks, discarded, memory, echoes, block_bytes, idle, seconds):
    print(f"(d) {COLOUR_TABS} tabs streaming colour-heavy output for {seconds:g} s, echo in a fifth")
    print(f"    events that reached the page, checked per tab; writes the terminals threw away: {discarded}")
    checks = [c for c in checks if c["phase"] != "find"]  # the echo's tab, and streams that never began
    if len(checks) < COLOUR_TABS:
        print(f"    {COLOUR_TABS - len(checks)} streams never began   bytes identical: NO")
    for n, c in enumerate(sorted(checks, key=lambda c: c["blocks"])):
        whole = c["phase"] == "done" and c["bad"] == 0 and discarded == 0
        ending = {"done": "ended", "broken": "ended wrongly"}.get(c["phase"],
                                                                 f"not ended {COLOUR_DRAIN_SECONDS} s after the streams")
        print(f"    tab {n + 1}: {c['blocks']} blocks of {block_bytes} bytes ({c['bytes'] / 1e6:.1f} MB),"
              f" {c['bad']} wrong, {ending}   bytes identical: {'yes' if whole else 'NO'}")
    total = sum(c["bytes"] for c in checks)
    print(f"    together {total / 1e6 / seconds:.2f} MB/s")
    whole, first_half, second_half = memory
    print(f"    peak memory of the program and its web processes {whole.peak / 1e6:.0f} MB"
          f" (before the streams {whole.start / 1e6:.0f} MB; in the streams' first half {first_half.peak / 1e6:.0f} MB,"
          f" second half {second_half.peak / 1e6:.0f} MB)")
    for name, values in (("while the tabs stream", echoes), ("with nothing streaming", idle)):
        median, p95 = median_p95(values)
        print(f"    echo {name:22} median {median:6.1f} ms   95th percentile {p95:6.1f} ms   ({len(values)} keys)")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    megabytes = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    bench = Bench(sys.argv[1], megabytes)
    try:
        bench.start()
        rect = bench.window.session.rect()
        print(f"window {rect['width']}x{rect['height']}; stream {megabytes:g} MB")
        ours, reference = bench.throughput()
        report_throughput(ours, reference, megabytes)
        idle = bench.echo_latency(streaming=False)
        busy = bench.echo_latency(streaming=True)
        report_echo(idle, busy)
        report_colour(*bench.colour_streams(seconds), idle, seconds)
        report_connect(bench.connect_times(), bench.ssh_connect_times())
    finally:
        bench.close()


if __name__ == "__main__":
    main()
