# SPDX-License-Identifier: GPL-2.0-or-later
"""Fault runs of the real binary: the window closed in the middle of a level,
during the exit tune (with and without an audio device) and on a page; the
error trap without an audio device; a page file removed between two F1
presses; page files that are a FIFO or /dev/zero.

Closing the window ends the program with status 0 at once, as Esc on the
title screen does, also in the middle of a wait for sound. A page file that
cannot be read ends the program through the error trap (53 for a missing
file, 75 for one that is no plain file, which is refused without reading
from it) with status 1: on stderr the trap's line and one that names the
page, the path tried and the reason. Nothing may hang: every run must end
within a few seconds.
"""
import os
import shutil
import time
import unittest

import harness
from harness import GAME_PALETTE

NO_AUDIO = "zirk-no-such-driver"
NOTE_SAMPLES = 48000 // 20  # the tune's notes last 100 ms and more, a click 5 ms


def trap_line(number):
    return f"Fehler mit Fehlernummer =  {number}  bei der Durchführung von ZIRK 1.0!"


def page_shown(picture):
    """Not the title screen, and text in one of the first rows."""
    return not harness.title_shown(picture) and any(harness.read_text(picture, row, 1, 80).strip(" ?")
                                                    for row in (1, 2, 3))


class WindowClosedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)
        cls.mazes = harness.first_game_mazes()

    def start_level_one(self, **options):
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, **options)
        first = self.mazes[0]
        game.keys("Return")

        def level_one(picture):
            return (picture.rgb(*first.centre(1, first.entrance_row)) == GAME_PALETTE[first.colour]
                    and harness.clock_field(picture, 1).strip().isdigit())

        game.wait_for(level_one, "level 1")
        return game

    def close_and_expect_status_0(self, game):
        closed = time.monotonic()
        game.close_window()
        game.assert_exit(0, 5)
        return time.monotonic() - closed

    def test_closed_in_the_middle_of_a_level(self):
        # Given level 1 with the marker moved on, when the window is closed,
        # then the program ends with status 0.
        game = self.start_level_one()
        first = self.mazes[0]
        cell = (1, first.entrance_row)
        for move in first.solve()[:2]:
            dx, dy = harness.DIRECTIONS[move]
            cell = (cell[0] + dx, cell[1] + dy)
        game.keys(*first.solve()[:2])
        game.wait_for(lambda p: not first.marker_findings(p, *cell), f"the marker moved on to {cell}", timeout=5)
        self.close_and_expect_status_0(game)

    def test_closed_during_the_tune(self):
        # Given level 1 finished and its tune begun, when the window is
        # closed, then the program ends with status 0 without playing the
        # rest of the tune: the capture holds fewer than its five notes.
        game = self.start_level_one()
        game.keys(*self.mazes[0].solve())
        deadline = time.monotonic() + 10
        while not any(tone.length >= NOTE_SAMPLES for tone in game.sound().tones):
            self.assertLess(time.monotonic(), deadline, "the tune did not begin")
            time.sleep(0.03)
        self.close_and_expect_status_0(game)
        notes = [tone for tone in game.sound().tones if tone.length >= NOTE_SAMPLES]
        self.assertLess(len(notes), 5, f"the whole tune played: {notes}")

    def test_closed_during_the_tune_without_an_audio_device(self):
        # Given no audio device, level 1 finished and the tune's wait under
        # way (the last cell's marker erased to its ring, level 2 not yet
        # begun), when the window is closed, then the program ends with
        # status 0.
        game = self.start_level_one(audio=NO_AUDIO)
        first, second = self.mazes[0], self.mazes[1]
        game.keys(*first.solve())

        def in_the_tune(picture):
            return (not first.trail_findings(picture, first.columns, first.entrance_row)
                    and picture.rgb(*harness.strip_box_inner_pixel(2)) != GAME_PALETTE[second.colour])

        game.wait_for(in_the_tune, "the wait for the tune", timeout=5, interval=0.01)
        self.close_and_expect_status_0(game)

    def test_closed_on_a_page(self):
        # Given the help page shown, when the window is closed, then the
        # program ends with status 0.
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        game.keys("F1")
        game.wait_for(page_shown, "the help page")
        self.close_and_expect_status_0(game)


class PageFileFaultTest(unittest.TestCase):
    """The binary alone in a tree of its own, so that only the working
    directory holds pages."""

    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def setUp(self):
        self.tree = harness.make_scratch("zirk-robust-tree-")
        self.addCleanup(harness.remove_scratch, self.tree)
        os.makedirs(os.path.join(self.tree, "bin"))
        self.workdir = os.path.join(self.tree, "work")
        os.makedirs(self.workdir)
        self.binary = os.path.join(self.tree, "bin", "zirk")
        shutil.copy2(harness.zirk_binary(), self.binary)

    def start(self, **options):
        return harness.start_game_for_keys(self.addCleanup, self.xserver, binary=self.binary,
                                           workdir=self.workdir, **options)

    def expect_trap(self, game, number, file_line):
        """Status 1, and on stderr the trap's line followed by the one that
        names the page, the path tried and the reason."""
        game.assert_exit(1, 5)
        lines = game.stderr_text().splitlines()
        self.assertIn(trap_line(number), lines)
        self.assertEqual(lines[lines.index(trap_line(number)) + 1:][:1], [file_line], lines)

    def test_trap_without_an_audio_device(self):
        # Given no audio device and no help page, when F1 is pressed, then
        # the trap's tone does not hold the program up: error 53, status 1.
        game = self.start(audio=NO_AUDIO)
        game.keys("F1")
        self.expect_trap(game, 53, "zirk: page hilfe.dat (hilfe.dat): No such file or directory")

    def test_page_removed_between_two_presses(self):
        # Given hilfe.dat in the working directory, shown once and left with
        # Esc, when it is removed and F1 is pressed again, then the trap
        # reports error 53.
        with open(os.path.join(self.workdir, "hilfe.dat"), "wb") as page:
            page.write(b"Hilfe, bald nicht mehr da.\r\n")
        game = self.start()
        game.keys("F1")
        game.wait_for(page_shown, "the help page")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen")
        os.remove(os.path.join(self.workdir, "hilfe.dat"))
        game.keys("F1")
        self.expect_trap(game, 53, "zirk: page hilfe.dat (hilfe.dat): No such file or directory")

    def test_page_file_that_is_a_fifo(self):
        # Given hilfe.dat a FIFO that no one writes, when F1 is pressed, then
        # the program does not wait for a writer: error 75, status 1.
        os.mkfifo(os.path.join(self.workdir, "hilfe.dat"))
        game = self.start()
        game.keys("F1")
        self.expect_trap(game, 75, "zirk: page hilfe.dat (hilfe.dat): is not a regular file")

    def test_page_file_that_is_dev_zero(self):
        # Given info.dat a link to /dev/zero, endless and all NUL, when F2 is
        # pressed, then the program does not read it: error 75, status 1.
        os.symlink("/dev/zero", os.path.join(self.workdir, "info.dat"))
        game = self.start()
        game.keys("F2")
        self.expect_trap(game, 75, "zirk: page info.dat (info.dat): is not a regular file")


if __name__ == "__main__":
    unittest.main()
