#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""How fast a long page is printed in the real window, and how often the
window is looked after meanwhile.

    bench/page_bench.py --zirk <trace build>/bin/zirk [--runs N] [--lines L]

The game is the build with the host's timestamps (-DZIRK_BENCHMARK_TRACE=ON,
as bench/run makes it), on a private Xvfb. A help page of L lines (default
200,000) in the working directory is shown with F1; the print lasts from the
key's arrival to the last changed picture before the Esc that closes it.
Printed: the median (min-max) of N runs (default 5) of lines per second and
microseconds per line, pictures presented per second during the print, and
the longest time between two of them (the window must be looked after at
least every 20 ms).
"""
import argparse
import os
import statistics
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402

KEEP_ALIVE_LIMIT_MS = 20.0


def write_page(path, lines):
    with open(path, "wb") as page:
        page.write(b"".join(f"Zeile {n} einer langen Seite\r\n".encode() for n in range(1, lines + 1)))


def last_line_shown(lines):
    text = f"Zeile {lines} einer langen Seite".ljust(80)

    def shown(picture):
        return any(not harness.text_mismatches(picture, row, 1, text) for row in (28, 29))

    return shown


def read_trace(path):
    keys, presents = [], []
    with open(path) as trace:
        for line in trace:
            parts = line.split()
            if parts[0] == "key":
                keys.append(int(parts[1]))
            elif parts[0] == "present" and parts[2] == "1":
                presents.append(int(parts[1]))
    return keys, presents


def measure(xserver, binary, lines):
    """(seconds of the print, presents per second, longest gap in ms) of one run."""
    cleanups = []
    try:
        game = harness.Game(xserver, binary=binary)
        cleanups.append(game.cleanup)
        trace_path = os.path.join(game.scratch, "page.trace")
        game.extra_env = {"ZIRK_TRACE_FILE": trace_path}
        write_page(os.path.join(game.workdir, "hilfe.dat"), lines)
        game.start()
        game.find_window()
        game.wait_for(harness.title_shown, "the title screen")
        game.focus()
        game.keys("F1")
        game.wait_for(last_line_shown(lines), "the page's last line", timeout=600, interval=0.1)
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen after the page")
        game.keys("Escape")
        if game.wait_exit(10) != 0:
            raise harness.HarnessError("the game did not end with status 0")
        keys, presents = read_trace(trace_path)
        if len(keys) < 2:
            raise harness.HarnessError(f"{len(keys)} keys in the trace, expected F1 and Esc")
        begun, closed = keys[0], keys[1]
        during = [at for at in presents if begun < at < closed]
        if len(during) < 2:
            raise harness.HarnessError("fewer than two pictures presented during the print")
        seconds = (during[-1] - begun) / 1e9
        gaps = [later - earlier for earlier, later in zip([begun] + during, during)]
        return seconds, len(during) / seconds, max(gaps) / 1e6
    finally:
        for cleanup in reversed(cleanups):
            cleanup()


def summary(values, unit, digits=1):
    return (f"{statistics.median(values):.{digits}f} {unit} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--zirk", required=True, help="the game built with -DZIRK_BENCHMARK_TRACE=ON")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--lines", type=int, default=200_000)
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.zirk)

    print(f"== long page, {arguments.lines} lines", flush=True)
    xserver = harness.XServer().start()
    try:
        runs = [measure(xserver, binary, arguments.lines) for _ in range(arguments.runs)]
    finally:
        xserver.stop()
        harness.stop_all_processes()
    per_second = [arguments.lines / seconds for seconds, _, _ in runs]
    per_line = [seconds / arguments.lines * 1e6 for seconds, _, _ in runs]
    presents = [rate for _, rate, _ in runs]
    gaps = [gap for _, _, gap in runs]
    longest = max(gaps)
    rows = [
        ("long page, lines per second", summary(per_second, "lines/s", 0), ""),
        ("long page, time per line", summary(per_line, "us", 2), ""),
        ("pictures presented during the print", summary(presents, "/s"), ""),
        ("longest time without a picture", summary(gaps, "ms"),
         f"< {KEEP_ALIVE_LIMIT_MS:g} ms: {'met' if longest < KEEP_ALIVE_LIMIT_MS else 'MISSED'} (worst run)"),
    ]
    print()
    print(f"Long page: median (min-max) of {arguments.runs} runs, {arguments.lines} lines, "
          f"Xvfb {xserver.width}x{xserver.height}")
    widths = [max(len(row[i]) for row in rows) for i in range(3)]
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
