# SPDX-License-Identifier: GPL-2.0-or-later
"""A long page keeps the window alive: while a page of 200,000 lines, or one
that grows for as long as it is read, is being printed, the close button and
SIGTERM end the program within a second (0 and 143), as they do anywhere
else. The page is printed whole before the wait for Esc, so without the
host's keep-alive during the print neither would be seen until its end
(the growing one has none).
"""
import os
import re
import signal
import threading
import time
import unittest

import harness
from robust_support import END_SECONDS, SIGNAL_STATUS, Tree, exit_within, press_close_button, send_signal

LONG_PAGE_LINES = 200_000
LINE_NUMBER = re.compile(r"Zeile (\d+) ")
# How far the growing page stays ahead of the program's reading.
GROWTH_LEAD_BYTES = 256 * 1024
GROWTH_BLOCK_LINES = 4000


def page_lines(first, count):
    return b"".join(f"Zeile {n} von einer langen Seite\r\n".encode() for n in range(first, first + count))


def last_line_shown(picture):
    """The highest line number in the rows the page scrolls through; 0 for none."""
    numbers = [0]
    for row in range(20, 30):
        numbers += [int(found) for found in LINE_NUMBER.findall(harness.read_text(picture, row, 1, 80))]
    return max(numbers)


def read_position(pid, path):
    """Where the process stands in the file, or None while it has it not open."""
    try:
        for descriptor in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{descriptor}") != path:
                    continue
                with open(f"/proc/{pid}/fdinfo/{descriptor}") as info:
                    for line in info:
                        if line.startswith("pos:"):
                            return int(line.split()[1])
            except OSError:
                continue
    except OSError:
        pass
    return None


class GrowingPage:
    """Appends lines to the page, staying GROWTH_LEAD_BYTES ahead of where
    the game reads it, until stopped: a page without an end that never
    fills the disk."""

    def __init__(self, path):
        self.path = path
        self.next_line = 1
        self.pid = None
        self.stopped = threading.Event()
        self.append(GROWTH_BLOCK_LINES)
        self.thread = threading.Thread(target=self.run, daemon=True)

    def append(self, count):
        with open(self.path, "ab") as page:
            page.write(page_lines(self.next_line, count))
        self.next_line += count

    def start(self, pid):
        self.pid = pid
        self.thread.start()

    def run(self):
        while not self.stopped.is_set():
            position = read_position(self.pid, self.path)
            if position is not None and os.path.getsize(self.path) - position < GROWTH_LEAD_BYTES:
                self.append(GROWTH_BLOCK_LINES)
            else:
                time.sleep(0.002)

    def stop(self):
        self.stopped.set()
        if self.thread.is_alive():
            self.thread.join(5)


class LongPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def printing_page(self, growing):
        """A game whose help page is being printed now: the line number at
        the bottom of the page has moved on between two screenshots and the
        long page's end is not reached yet."""
        tree = Tree(self.addCleanup)
        path = tree.page("hilfe.dat")
        grower = None
        if growing:
            grower = GrowingPage(path)
            self.addCleanup(grower.stop)
        else:
            with open(path, "wb") as page:
                page.write(page_lines(1, LONG_PAGE_LINES))
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, binary=tree.binary,
                                           workdir=tree.workdir)
        if grower:
            grower.start(game.process.pid)
        game.keys("F1")
        seen = []

        def moving_on(picture):
            seen.append(last_line_shown(picture))
            return len(seen) >= 2 and 0 < seen[-2] < seen[-1]

        game.wait_for(moving_on, "the page being printed", timeout=10, interval=0.01)
        self.assertLess(seen[-1], LONG_PAGE_LINES - 1000, "the long page was printed too soon to tell")
        return game

    def test_ended_while_a_long_page_is_printed(self):
        # Given the help page printing, a long one or one that grows without
        # end, when the window is closed or SIGTERM comes, then the program
        # ends at once with 0 or 143.
        for growing in (False, True):
            for how in ("close button", "SIGTERM"):
                with self.subTest(page="growing" if growing else f"{LONG_PAGE_LINES} lines", ending=how):
                    game = self.printing_page(growing)
                    if how == "close button":
                        press_close_button(game)
                        expected = 0
                    else:
                        send_signal(game, signal.SIGTERM)
                        expected = SIGNAL_STATUS[signal.SIGTERM]
                    exit_within(self, game, END_SECONDS, expected)


if __name__ == "__main__":
    unittest.main()
