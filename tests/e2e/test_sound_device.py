# SPDX-License-Identifier: GPL-2.0-or-later
"""A sound device that stops taking samples holds nothing up.

SDL's disk driver writes into the capture's FIFO; when the capture stops
reading, the FIFO fills and the game's audio thread blocks in its write, as
with a stuck sound server. A click played then must not stop the level, and
neither Esc nor the close button may hang on the blocked audio thread.
"""
import os
import time
import unittest

import harness

OPPOSITE = {"Right": "Left", "Left": "Right", "Down": "Up", "Up": "Down"}


class StuckSoundDeviceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)
        cls.mazes = harness.first_game_mazes()

    def level_with_a_stuck_device(self):
        """Level 1 after one click with a reading capture and one after the
        capture stopped: the game, the move that sounded into the stuck
        device and the clock shown right after it."""
        first = self.mazes[0]
        row = first.entrance_row
        move = self.move = next(d for d in ("Right", "Down", "Up") if first.passage_open(1, row, d))
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        game.keys("Return")
        game.wait_for(lambda p: harness.clock_field(p, 1).strip().isdigit(), "level 1", timeout=10)
        game.keys(move)  # opens the device, which plays the click
        harness.wait_until(lambda: any(game.sound().samples), "the click in the capture")
        game.capture.pause()
        # The FIFO takes 64 KiB (0.7 s of sound) before its writer blocks.
        harness.wait_until(game.capture.full, "the capture's FIFO full")
        back = OPPOSITE[move]
        game.keys(back)
        at_start = harness.clock_field(game.screenshot(), 1)
        return game, first.centre(1, row), at_start

    def assert_level_goes_on(self, game, start_cell, clock_before):
        marker = harness.GAME_PALETTE[self.mazes[0].colour]
        # A level held up by the device would never get there: the timeouts
        # only bound that hang.
        picture, _ = game.wait_for(lambda p: p.rgb(*start_cell) == marker, "the marker back on its start cell",
                                   timeout=10)
        game.wait_for(lambda p: harness.clock_field(p, 1) != clock_before, "the clock going on", timeout=10)
        # Later moves are taken too.
        game.keys(self.move)
        game.wait_for(lambda p: p.rgb(*start_cell) != marker, "the marker off its start cell", timeout=10)
        # The host gives a device that has taken nothing a moment before it
        # says so (a stopped process is no stuck device).
        harness.wait_until(lambda: "sound device stopped answering" in game.stderr_text(),
                           "the stuck device named on stderr", timeout=10)

    def test_level_goes_on_and_escape_ends_the_program(self):
        game, start_cell, clock = self.level_with_a_stuck_device()
        self.assert_level_goes_on(game, start_cell, clock)
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen", timeout=3)
        game.keys("Escape")
        began = time.monotonic()
        game.assert_exit(0, 3)
        self.assertLess(time.monotonic() - began, 1.0)

    def test_close_button_ends_the_program(self):
        game, start_cell, clock = self.level_with_a_stuck_device()
        self.assert_level_goes_on(game, start_cell, clock)
        began = time.monotonic()
        game.close_window()
        game.assert_exit(0, 3)
        self.assertLess(time.monotonic() - began, 1.0)


def threads(game):
    return len(os.listdir(f"/proc/{game.process.pid}/task"))


class SoundDeviceLifeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)
        cls.mazes = harness.first_game_mazes()

    def start_level(self, *arguments):
        first = self.mazes[0]
        move = next(d for d in ("Right", "Down", "Up") if first.passage_open(1, first.entrance_row, d))
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, arguments=arguments)
        game.keys("Return")
        game.wait_for(lambda p: harness.clock_field(p, 1).strip().isdigit(), "level 1", timeout=10)
        return game, move

    def test_device_open_only_while_the_game_sounds(self):
        # A click opens the device (SDL's audio thread runs), 5 s of silence
        # close it again (the program thread alone, the capture's data
        # ended), and the next click opens it anew: a second opening of the
        # capture.
        game, move = self.start_level()
        game.keys(move)
        harness.wait_until(lambda: threads(game) == 2, "SDL's audio thread")
        opened = harness.wait_until(game.capture.opening_times, "the device's opening in the capture")[0]
        harness.wait_until(lambda: threads(game) == 1, "the device closed")
        open_seconds = game.capture.last_data_time() - opened
        self.assertGreater(open_seconds, 4.8, "the device closed before 5 s of silence")
        self.assertLess(open_seconds, 8.0, "the device stayed open long after 5 s of silence")
        # The capture tells an opening from the one before by a pause in
        # the data: the next click comes once the pause has begun.
        harness.wait_until(lambda: time.monotonic() - game.capture.last_data_time() > 2 * game.capture.GAP,
                           "the capture's data paused")
        game.keys(OPPOSITE[move])
        harness.wait_until(lambda: len(game.capture.opening_times()) == 2, "the device opened anew")
        harness.wait_until(lambda: threads(game) == 2, "SDL's audio thread again")

    def test_muted_game_opens_no_device(self):
        # With --mute a move still clicks for the game (its waits keep their
        # length) but nothing reaches a device.
        game, move = self.start_level("--mute")
        first = self.mazes[0]
        dx, dy = harness.DIRECTIONS[move]
        moved_to = (1 + dx, first.entrance_row + dy)
        game.keys(move, OPPOSITE[move], move)
        # The third move shown: all three have been taken, with their clicks.
        game.wait_for(lambda p: not first.marker_findings(p, *moved_to), "the marker after three moves",
                      timeout=5)
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen", timeout=3)
        self.assertEqual(1, threads(game))
        self.assertEqual([], game.capture.opening_times())


if __name__ == "__main__":
    unittest.main()
