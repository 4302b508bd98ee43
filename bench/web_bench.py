#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The game in the browser: builds the web page and measures it in Debian's
headless Chromium, served from loopback; prints one table.

    bench/web_bench.py [--runs N] [--seconds S] [--build-root DIR]

Each figure is the median of N runs (default 5) with their minimum and
maximum:

  - download: index.html + zirk.js + zirk.wasm, and the single-file
    zirk.html, gzipped at level 9;
  - first title picture on the canvas, from the navigation's start (the
    page's performance.now() at its first changed picture; cache off);
  - first picture of a replay's game, from the navigation to its link
    (#replay=..., a whole game recorded on the headless host by
    zirk_replay_tool, built for it in BUILD-ROOT/replay; cache off);
  - key to changed picture, and key to the move's click leaving the audio
    worklet, over moves back and forth in level 1 (the page's own
    timestamps of the key-down, the picture and the worklet's report);
  - CPU summed over all Chromium processes (their threads' run time from
    /proc's schedstat over S seconds, default 10), on the title, in level 1 with the clock running
    (served, and from the single file on disk after two moves have sounded),
    and on a blank page measured the same way, once the page has stopped
    listening for pads; and on the title while it listens, in its first
    seconds (6 s of them);
  - resident memory of the page's renderer process, and of a blank page's.

bench/run calls it after the desktop's table. Python 3 standard library
only; the browser is driven as in the browser tests (tests/web/cdp.py).
"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

import cdp  # noqa: E402
from test_browser import serve  # noqa: E402

MOVES_PER_RUN = 60
# The page listens for pads in its first ten seconds; 6 s of them measured.
PAD_LISTENING_S = 10.0
LISTENING_SECONDS = 6.0
MOVE_SPACING_S = 0.08
ARROWS = {"ArrowRight": ("ArrowLeft", 39), "ArrowLeft": ("ArrowRight", 37), "ArrowDown": ("ArrowUp", 40),
          "ArrowUp": ("ArrowDown", 38)}


def gzipped(*paths):
    return sum(len(gzip.compress(open(path, "rb").read(), 9)) for path in paths)


def descendants(pid):
    """The process and all its descendants, by /proc's parent links."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def cpu_seconds(pids):
    """Each thread's time on a CPU, by (process, thread), in seconds: from
    the scheduler's nanoseconds, as a clock tick (10 ms) is a fifth of a
    point over 5 s, as large as what is measured."""
    times = {}
    for pid in pids:
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue  # a process that ended in between
        for tid in threads:
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as schedstat:
                    times[(pid, tid)] = int(schedstat.read().split()[0]) / 1e9
            except OSError:
                pass  # a thread that ended in between
    return times


def cpu_share(browser, seconds):
    """Percentage points of one core, summed over the browser's processes
    (a thread that ends within the window takes its time along)."""
    before, start = cpu_seconds(descendants(browser.process.pid)), time.monotonic()
    time.sleep(seconds)
    after = cpu_seconds(descendants(browser.process.pid))
    used = sum(spent - before.get(thread, 0.0) for thread, spent in after.items())
    return 100 * used / (time.monotonic() - start)


def renderer_rss_mb(browser):
    """The largest resident set among the renderer processes."""
    largest = 0
    for pid in descendants(browser.process.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                if b"--type=renderer" not in cmdline.read():
                    continue
            with open(f"/proc/{pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        largest = max(largest, int(line.split()[1]))
        except OSError:
            pass
    return largest / 1024


class Bench:
    def __init__(self, site):
        self.server = serve(site)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"
        self.file_url = "file://" + os.path.join(os.path.abspath(site), "zirk.html")

    def open(self):
        browser = cdp.Browser()
        browser.open_page()
        browser.viewport(1280, 960)
        browser.send("Network.enable")
        browser.send("Network.setCacheDisabled", {"cacheDisabled": True})
        return browser

    def title(self, browser, url=None):
        browser.navigate(url or self.url)
        browser.wait_for_js("typeof Module != 'undefined' && Module.zirk && Module.zirk.idlePolls >= 3",
                            "the title picture")

    def level_one(self, browser, url=None):
        self.title(browser, url)
        browser.key("Enter", code="Enter", key_code=13, text="\r")
        browser.wait_for_js("zirkProbe.keyLog.length >= 1 && Module.zirk.idlePolls >= 3 && "
                            "zirkProbe.pending.length == 0", "level 1")

    def first_picture(self):
        browser = self.open()
        try:
            self.title(browser)
            return browser.evaluate("zirkProbe.pictureTimes[0]")
        finally:
            browser.close()

    def first_replay_picture(self, link):
        browser = self.open()
        try:
            browser.navigate(self.url + "#replay=" + link)
            browser.wait_for_js("typeof Module != 'undefined' && Module.zirk && Module.zirk.replayStartedAt >= 0 && "
                                f"zirkProbe.pictureTimes.some(t => t >= Module.zirk.replayStartedAt)",
                                "the replay's first picture")
            return browser.evaluate("zirkProbe.pictureTimes.find(t => t >= Module.zirk.replayStartedAt)")
        finally:
            browser.close()

    def latency(self):
        browser = self.open()
        try:
            self.level_one(browser)
            time.sleep(1.5)  # the audio output is made and has gone quiet
            forward = self.open_direction(browser)
            back = ARROWS[forward][0]
            first_key = browser.evaluate("zirkProbe.keyTimes.length")
            for move in range(MOVES_PER_RUN):
                name = forward if move % 2 == 0 else back
                browser.key(name, key_code=ARROWS[name][1])
                time.sleep(MOVE_SPACING_S)
            time.sleep(0.3)
            keys = browser.evaluate(f"zirkProbe.keyTimes.slice({first_key})")
            pictures = browser.evaluate("zirkProbe.pictureTimes")
            clicks = browser.evaluate("zirkProbe.tones.filter(t => t.divisor != 0).map(t => t.at)")
        finally:
            browser.close()
        to_picture = [first_after(pictures, key) - key for key in keys]
        to_click = [first_after(clicks, key) - key for key in keys]
        return statistics.median(to_picture), percentile(to_picture, 0.99), statistics.median(to_click)

    def open_direction(self, browser):
        """An arrow that moves the disc from the start cell (its picture changes)."""
        for name in ARROWS:
            pictures = browser.evaluate("zirkProbe.pictureTimes.length")
            browser.key(name, key_code=ARROWS[name][1])
            time.sleep(0.3)
            if browser.evaluate("zirkProbe.pictureTimes.length") > pictures:
                # Back to the start cell.
                browser.key(ARROWS[name][0], key_code=ARROWS[ARROWS[name][0]][1])
                time.sleep(0.3)
                return name
        raise cdp.BrowserError("no arrow moves the disc from the start cell")

    def idle(self, state, seconds):
        """CPU and the renderer's memory on a blank page, the title or level 1."""
        browser = self.open()
        try:
            if state == "blank":
                browser.navigate("about:blank")
                time.sleep(PAD_LISTENING_S)  # as old as the game's page when it is measured
            elif state in ("title", "listening"):
                self.title(browser)
            elif state == "level from disk":
                # The single file: its audio output must fall asleep too.
                self.level_one(browser, self.file_url)
                browser.key("ArrowRight", key_code=39)
                browser.key("ArrowDown", key_code=40)
            else:
                self.level_one(browser)
            if state == "listening":
                time.sleep(1.0)
                return cpu_share(browser, LISTENING_SECONDS), renderer_rss_mb(browser)
            if state != "blank":
                # The page listens for pads a while after its start, and
                # Chromium polls for them meanwhile: that is measured apart.
                browser.wait_for_js("!Module.zirk.pad.listening", "the listening for pads to end", timeout=20)
            time.sleep(2.0)  # settled, and the audio output suspended again
            share = cpu_share(browser, seconds)
            memory = renderer_rss_mb(browser)
        finally:
            browser.close()
        return share, memory


def recorded_link(directory):
    """A whole game's link, recorded on the headless host."""
    print(f"== recording a game in {directory}", flush=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", directory, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DZIRK_BUILD_TESTS=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", directory, "-j4", "--target", "zirk_replay_tool", "zirk_replay_link"],
                   check=True, stdout=subprocess.DEVNULL)
    tools = os.path.join(directory, "tests")
    game = os.path.join(directory, "game.zrp")
    subprocess.run([os.path.join(tools, "zirk_replay_tool"), "record", game, os.path.join(directory, "tally.rgb")],
                   check=True, stdout=subprocess.DEVNULL)
    return subprocess.run([os.path.join(tools, "zirk_replay_link"), "to-link", game], check=True,
                          capture_output=True, text=True).stdout.strip()


def first_after(times, moment):
    for at in times:
        if at > moment:
            return at
    raise cdp.BrowserError(f"nothing followed the key at {moment:.1f} ms")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(share * (len(ordered) - 1)))))]


def summary(values, unit, digits=1):
    return (f"{statistics.median(values):.{digits}f} {unit} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def verdict(value, limit):
    return "met" if value <= limit else "MISSED"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--build-root", default=os.path.join(ROOT, "build", "bench"))
    arguments = parser.parse_args()
    runs = arguments.runs
    build = os.path.join(arguments.build_root, "web")
    print(f"== building the web page in {build}", flush=True)
    subprocess.run([os.path.join(ROOT, "scripts", "web"), "build", build], check=True, stdout=subprocess.DEVNULL)
    site = os.path.join(build, "site")
    rows = []
    folder = gzipped(*(os.path.join(site, name) for name in ("index.html", "zirk.js", "zirk.wasm")))
    single = gzipped(os.path.join(site, "zirk.html"))
    rows.append(("download, index.html + zirk.js + zirk.wasm", f"{folder / 1024:.1f} KB", "", "<= 64 KB",
                 verdict(folder / 1024, 64)))
    rows.append(("download, zirk.html", f"{single / 1024:.1f} KB", "", "<= 90 KB", verdict(single / 1024, 90)))

    link = recorded_link(os.path.join(arguments.build_root, "replay"))
    bench = Bench(site)
    try:
        print("== first title picture", flush=True)
        firsts = [bench.first_picture() for _ in range(max(runs, 10))]
        rows.append(("first title picture after navigation", summary(firsts, "ms"), "", "<= 150 ms",
                     verdict(statistics.median(firsts), 150)))

        print("== first picture of a replay from its link", flush=True)
        replays = [bench.first_replay_picture(link) for _ in range(max(runs, 10))]
        rows.append(("first replay picture after navigation to its link", summary(replays, "ms"), "", "<= 200 ms",
                     verdict(statistics.median(replays), 200)))

        print("== key to picture and key to click", flush=True)
        latencies = [bench.latency() for _ in range(runs)]
        for index, (what, limit) in enumerate((("key to picture, median", 4.0),
                                               ("key to picture, 99th pct", 16.7),
                                               ("key to click, median", 10.0))):
            values = [run[index] for run in latencies]
            rows.append((what, summary(values, "ms", 2), "", f"<= {limit:g} ms",
                         verdict(statistics.median(values), limit)))

        print("== CPU and memory", flush=True)
        idle = {state: [bench.idle(state, arguments.seconds) for _ in range(runs)]
                for state in ("blank", "title", "level", "level from disk", "listening")}
    finally:
        bench.server.shutdown()
    blank_cpu = statistics.median(run[0] for run in idle["blank"])
    blank_memory = statistics.median(run[1] for run in idle["blank"])
    for state, limit in (("title", 0.2), ("level", 1.0), ("level from disk", 0.5)):
        shares = [run[0] for run in idle[state]]
        above = statistics.median(shares) - blank_cpu
        rows.append((f"CPU, {state}, all processes", summary(shares, "%", 2), f"{above:+.2f} points",
                     f"<= {limit:g} points above blank", verdict(above, limit)))
    shares = [run[0] for run in idle["listening"]]
    rows.append((f"CPU, title, listening for pads after the start", summary(shares, "%", 2),
                 f"{statistics.median(shares) - blank_cpu:+.2f} points", "", ""))
    rows.append(("CPU, blank page, all processes", summary([run[0] for run in idle["blank"]], "%", 2), "", "", ""))
    memory = [run[1] for run in idle["level"]]
    above = statistics.median(memory) - blank_memory
    rows.append(("renderer RSS, level 1", summary(memory, "MB"), f"{above:+.1f} MB", "<= 64 MB above blank",
                 verdict(above, 64)))
    rows.append(("renderer RSS, blank page", summary([run[1] for run in idle["blank"]], "MB"), "", "", ""))

    print()
    print(f"ZIRK in the browser: median (min-max) of {runs} runs; headless Chromium "
          f"({cdp.chromium_binary()}), 1280x960, loopback server; CPU over {arguments.seconds:g} s windows")
    header = ("measure", "figure", "above blank", "target", "")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
