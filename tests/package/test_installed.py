# SPDX-License-Identifier: GPL-2.0-or-later
"""The game as the Debian package installs it: /usr/games/zirk started from
an empty working directory shows the installed pages and plays the first
maze. Run by tests/package/run through the end-to-end harness."""
import os
import stat
import unittest

import harness

INSTALLED_PAGE_DIR = "/usr/share/games/zirk"


def first_line(path):
    with open(path, "rb") as page:
        return page.read().split(b"\r", 1)[0].replace(b"\x00", b"").decode("cp437")


def page_starts_with(line):
    def shown(picture):
        return not harness.text_mismatches(picture, 1, 1, line[:80])

    shown.describe = lambda picture: repr(harness.read_text(picture, 1, 1, 80))
    return shown


class InstalledGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def test_pages_and_the_first_maze(self):
        # Given the installed game in an empty working directory, when F1 and
        # F2 are pressed, then the installed pages are shown; when a game is
        # started and the first maze walked to its exit, then the second
        # maze comes with the first one's time in its box; Esc, Esc ends
        # the program with status 0.
        mazes = harness.first_game_mazes()
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        for key, name in (("F1", "hilfe.dat"), ("F2", "info.dat")):
            game.keys(key)
            game.wait_for(page_starts_with(first_line(os.path.join(INSTALLED_PAGE_DIR, name))),
                          f"the installed {name}")
            game.keys("Escape")
            game.wait_for(harness.title_shown, f"the title screen after {name}")

        game.keys("Return")
        first, second = mazes[0], mazes[1]
        game.keys(*first.solve())

        def second_maze_started(picture):
            return (not second.marker_findings(picture, 1, second.entrance_row)
                    and harness.clock_field(picture, 1).strip().isdigit())

        second_maze_started.describe = lambda picture: (
            "; ".join(second.marker_findings(picture, 1, second.entrance_row))
            + f"; box 1 shows {harness.clock_field(picture, 1)!r}")
        game.wait_for(second_maze_started, "the second maze after the first one's exit", timeout=10)
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen after the game was abandoned")
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(3))

    def test_data_dir_comes_before_the_installed_pages(self):
        # Given --data-dir naming a directory with a hilfe.dat of its own,
        # when F1 is pressed, then that page is shown, not the installed one;
        # when F2 is pressed, then the installed info.dat, which the
        # directory lacks, is shown all the same.
        pages = harness.make_scratch("zirk-package-pages-")
        self.addCleanup(harness.remove_scratch, pages)
        line = "Eigene Hilfe aus --data-dir."
        with open(os.path.join(pages, "hilfe.dat"), "wb") as page:
            page.write(line.encode("cp437") + b"\r\n")
        # The harness starts a binary without arguments; exec keeps the pid
        # it looks for the window by.
        wrapper = os.path.join(pages, "zirk-with-data-dir")
        with open(wrapper, "w") as script:
            script.write(f"#!/bin/sh\nexec {harness.zirk_binary()} --data-dir '{pages}'\n")
        os.chmod(wrapper, stat.S_IRWXU)
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, binary=wrapper)
        game.keys("F1")
        game.wait_for(page_starts_with(line), "the page from --data-dir")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen")
        game.keys("F2")
        game.wait_for(page_starts_with(first_line(os.path.join(INSTALLED_PAGE_DIR, "info.dat"))),
                      "the installed info.dat")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen after info.dat")
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(3))


if __name__ == "__main__":
    unittest.main()
