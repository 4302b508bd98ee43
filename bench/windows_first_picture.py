#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Start to the title's first picture: zirk.exe under wine beside the native
zirk, each started RUNS times on one private X server (with a warm
wineserver, as a player's second start would be). Prints the median and the
range in milliseconds.

    bench/windows_first_picture.py build/ci/bin/zirk build/windows/tests/wine/zirk [RUNS]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402


def first_picture_ms(xserver, binary):
    game = harness.Game(xserver, binary=binary, audio="dummy")
    try:
        started = time.monotonic()
        game.start()
        game.find_window(timeout=60)
        picture, _ = game.wait_for(harness.title_shown, "the title", timeout=60, interval=0.005)
        return (picture.taken_at - started) * 1000
    finally:
        game.cleanup()


def main():
    native, wine = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    xserver = harness.XServer().start()
    try:
        first_picture_ms(xserver, wine)  # wine's services started once
        for name, binary in (("native", native), ("wine", wine)):
            times = [first_picture_ms(xserver, binary) for _ in range(runs)]
            print(f"{name}: median {statistics.median(times):.0f} ms, "
                  f"{min(times):.0f} to {max(times):.0f} ms over {runs} starts")
    finally:
        xserver.stop()
        harness.stop_all_processes()


if __name__ == "__main__":
    main()
