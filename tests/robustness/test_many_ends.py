# SPDX-License-Identifier: GPL-2.0-or-later
"""The program ended again and again under load: ZIRK_MANY_ENDS runs (300 by
default) in a row, a third each ended by Esc on the title screen, by the
close button (WM_DELETE_WINDOW) on the title screen and by the close button
on the help page. Every core is kept busy by a bounded spinning process, and
the X server by a loop of whole-screen grabs beside the game, which is when
an end may meet the window's own wake-up still under way. Every end must
give status 0 with nothing on stderr.
"""
import os
import subprocess
import sys
import threading
import time
import unittest

import harness

ENDS = int(os.environ.get("ZIRK_MANY_ENDS", "300"))
# The load stops by itself after this long, whatever becomes of the test.
LOAD_SECONDS = 600
WAYS = ("Esc on the title", "close button on the title", "close button on the help page")


def help_page_shown(picture):
    return not harness.title_shown(picture) and any(harness.read_text(picture, row, 1, 80).strip(" ?")
                                                    for row in (1, 2, 3))


class Load:
    """A spinning process per core but one, and a thread grabbing the whole
    screen of the X server with xwd for as long as it runs."""

    def __init__(self, xserver):
        self.xserver = xserver
        self.spinners = []
        self.grabs = 0
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._grab, name="screen grabs", daemon=True)

    def start(self):
        cores = len(os.sched_getaffinity(0))
        spin = f"import time\nend = time.monotonic() + {LOAD_SECONDS}\nwhile time.monotonic() < end: pass\n"
        for _ in range(max(1, cores - 1)):
            self.spinners.append(harness.start_process([sys.executable, "-c", spin], stdin=subprocess.DEVNULL))
        self.thread.start()
        return self

    def _grab(self):
        env = self.xserver.env()
        while not self.stopped.is_set():
            harness.run_tool(["xwd", "-root", "-silent"], env=env, binary_output=True, timeout=30, check=False)
            self.grabs += 1

    def stop(self):
        self.stopped.set()
        self.thread.join(timeout=35)
        for spinner in self.spinners:
            harness.stop_process(spinner, grace=1.0)


class ManyEndsTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def end_once(self, way):
        """One run ended the given way; None when it ended cleanly, else
        what went wrong."""
        cleanups = []
        try:
            game = harness.start_game(cleanups.append, self.xserver, audio="dummy",
                                      arguments=["--window", "--scale", "1"])
            if way == 0:
                game.keys("Escape")
            else:
                if way == 2:
                    game.keys("F1")
                    game.wait_for(help_page_shown, "the help page")
                game.sent.append("close button")
                harness.send_delete_window(self.xserver.display, game.window)
            status = game.wait_exit(20)
            stderr = game.stderr_text()
            if status != 0 or stderr:
                return f"status {status}, stderr {stderr.strip()!r}"
            return None
        except harness.HarnessError as error:
            return str(error)
        finally:
            for cleanup in reversed(cleanups):
                cleanup()

    def test_every_end_is_clean_under_load(self):
        load = Load(self.xserver).start()
        self.addCleanup(load.stop)
        began = time.monotonic()
        failures = {way: [] for way in range(len(WAYS))}
        for run in range(ENDS):
            way = run % len(WAYS)
            failure = self.end_once(way)
            if failure is not None:
                failures[way].append(f"run {run + 1}: {failure}")
        took = time.monotonic() - began
        counts = ", ".join(f"{WAYS[way]}: {len(found)} of {len(range(way, ENDS, len(WAYS)))}"
                           for way, found in failures.items())
        print(f"\n{ENDS} ends in {took:.1f} s with {len(load.spinners)} spinning processes and "
              f"{load.grabs} screen grabs; wrong ends: {counts}")
        wrong = [line for found in failures.values() for line in found]
        self.assertEqual([], wrong[:10], f"{len(wrong)} of {ENDS} ends were wrong ({counts})")


if __name__ == "__main__":
    unittest.main()
