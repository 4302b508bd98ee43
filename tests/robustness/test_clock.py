# SPDX-License-Identifier: GPL-2.0-or-later
"""Level times in the real window when the system clock changes under the
game (libfaketime, the monotonic clock left real, TZ=Europe/Berlin): a step
of an hour ahead and one back during a level, and a level across each of the
two changes of 2026 between winter and summer time. The time of day is taken
once at start and carried on by the steady clock, so each level's time stays
within a second of how long it really took (read afresh from the local time,
the hour ahead showed 3603 and the hour back overflowed the box).
"""
import calendar
import time
import unittest

import harness
from harness import GAME_PALETTE
from robust_support import FakeClock

# Seconds since the epoch of an instant given in UTC.
START = calendar.timegm((2026, 6, 15, 10, 0, 0))
SPRING_CHANGE = calendar.timegm((2026, 3, 29, 1, 0, 0))  # 02:00 CET becomes 03:00 CEST
AUTUMN_CHANGE = calendar.timegm((2026, 10, 25, 1, 0, 0))  # 03:00 CEST becomes 02:00 CET
HOUR = 3600
CLICK_SAMPLES = harness.units_to_samples(2)

# Each level lasts at least this long; a step of the clock comes at
# STEP_AT into it.
LEVEL_SECONDS = 3.5
STEP_AT = 0.8
# A change of time zone is set up between two levels: the clock is set this
# long before the change once the previous level is done, so that the change
# falls into the level; the level goes on for at least AFTER_CHANGE past it.
BEFORE_CHANGE = 2.0
AFTER_CHANGE = 1.0


def level_started(maze):
    def started(picture):
        return (picture.rgb(*harness.strip_box_inner_pixel(maze.level)) == GAME_PALETTE[maze.colour]
                and picture.rgb(*maze.centre(1, maze.entrance_row)) == GAME_PALETTE[maze.colour]
                and harness.clock_field(picture, maze.level).strip().isdigit())
    return started


def tune_notes(game):
    """The tones of the capture longer than a click: the tunes' notes."""
    return sum(1 for tone in game.sound().tones if tone.length > 2 * CLICK_SAMPLES)


class ClockChangeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)
        cls.mazes = harness.first_game_mazes()

    def test_level_times_follow_the_steady_clock(self):
        # Given the clock stepped in the middle of levels 1 and 2, and levels
        # 3 and 4 each played across a change of time zone, then each box
        # shows the level's real length.
        clock = FakeClock(self.addCleanup)
        clock.set_time(START)
        offset = {"now": START - time.time()}

        def step(seconds):
            offset["now"] += seconds
            clock.set_offset(offset["now"])

        def before(change):
            offset["now"] = change - BEFORE_CHANGE - time.time()
            clock.set_offset(offset["now"])
            return time.monotonic() + BEFORE_CHANGE

        levels = [
            ("the clock stepped an hour ahead", lambda: step(HOUR), None),
            ("the clock stepped an hour back", lambda: step(-HOUR), None),
            ("across the change to summer time", None, lambda: before(SPRING_CHANGE)),
            ("across the change to winter time", None, lambda: before(AUTUMN_CHANGE)),
        ]
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env=clock.env())
        game.keys("Return")
        lengths = []
        for maze, (_, step_in_level, set_up) in zip(self.mazes, levels):
            change_at = None
            if set_up:
                change_at = set_up()
            lengths.append(self.play_level(game, maze, step_in_level, change_at))
        picture, _ = game.wait_for(level_started(self.mazes[len(levels)]), "the level after the last change")

        findings = []
        for level, ((what, _, _), length) in enumerate(zip(levels, lengths), start=1):
            shown = harness.clock_field(picture, level)
            if not shown.strip().isdigit() or abs(int(shown) - length) > 1.0:
                findings.append(f"level {level}, {what}: its box shows {shown!r}, the level took {length:.2f} s")
        self.assertEqual([], findings)
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen")
        game.keys("Escape")
        game.assert_exit(0, 5)

    def play_level(self, game, maze, step_in_level, change_at):
        """Plays the level, with the step STEP_AT into it or across the
        change at that moment (monotonic); returns how long the level took
        by the steady clock."""
        picture, before = game.wait_for(level_started(maze), f"level {maze.level}", interval=0.01)
        start = (before + picture.taken_at) / 2
        end = start + LEVEL_SECONDS
        if change_at is not None:
            self.assertLess(picture.taken_at, change_at - 0.2, f"level {maze.level} began after the change")
            end = max(end, change_at + AFTER_CHANGE)
        if step_in_level:
            time.sleep(max(0.0, start + STEP_AT - time.monotonic()))
            step_in_level()
        path = maze.solve()
        game.keys(*path[:-1], delay_ms=20)
        last = (maze.columns, maze.entrance_row)
        game.wait_for(lambda shot: not maze.marker_findings(shot, *last), f"level {maze.level}'s last cell")
        time.sleep(max(0.0, end - time.monotonic()))
        notes = tune_notes(game)
        exit_at = time.monotonic()
        game.keys(path[-1])
        # The level's end is read before its tune: once the tune sounds, the
        # clock may be moved for the next level.
        harness.wait_until(lambda: tune_notes(game) > notes, f"level {maze.level}'s tune")
        return exit_at - start


if __name__ == "__main__":
    unittest.main()
