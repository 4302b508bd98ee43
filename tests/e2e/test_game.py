# SPDX-License-Identifier: GPL-2.0-or-later
"""A whole game of the first game after start, played through the window.

The marker is steered through all eight mazes along their shortest ways
(from the maze dump tool, which builds the same mazes), with blocked moves
and ignored keys mixed in. On the way the walls, the marker, the level strip
with its clocks and the final tally are checked on the screen, and after the
program has ended the captured sound is checked click by click and note by
note.
"""
import time
import unittest
from collections import defaultdict

import harness
from harness import GAME_PALETTE, WHITE, DARK_RED, HarnessError

# Non-arrow keys the run ignores: a letter, Enter and a function key.
IGNORED_KEYS = ["a", "Return", "F1"]
CLICK_SAMPLES = harness.units_to_samples(2)  # PlayTone(300, 0.1): 0.1 tick = 2 units
CLICK_HZ = 1193180 / (1193180 // 300)  # divisor 3977: 300.02 Hz
# "o2 l8cl16el8gl8el8c": (frequency, sounding units, rest units) per note.
TUNE = [(262, 87, 12), (330, 43, 6), (392, 87, 12), (330, 87, 12), (262, 87, 12)]
TWO_MS = 96  # samples


def speaker_hz(frequency):
    return 1193180 / (1193180 // frequency)


class LevelRecord:
    def __init__(self, level):
        self.level = level
        self.start = None  # wall-clock time the level appeared (monotonic)
        self.exit = None  # when the exit move was typed
        self.accepted_moves = 0
        self.shown_time = None  # the time its strip box shows afterwards


class WholeGameTest(unittest.TestCase):
    """Plays the game once (in setUpClass); each test checks one aspect."""

    @classmethod
    def setUpClass(cls):
        cls.findings = defaultdict(list)
        cls.levels = []
        cls.play_error = None
        cls.exit_status = None
        cls.sound = None
        cls.tally_total = None
        xserver = harness.shared_xserver(cls)
        cls.mazes = harness.first_game_mazes()
        game = harness.start_game_for_keys(cls.addClassCleanup, xserver)
        try:
            cls.play(game)
        except HarnessError as error:
            cls.play_error = str(error)
        finally:
            game.stop()
        cls.sound = game.sound()

    # -- playing

    @classmethod
    def play(cls, game):
        game.keys("Return")
        for maze in cls.mazes:
            record = LevelRecord(maze.level)
            cls.levels.append(record)
            cls.play_level(game, maze, record)
        cls.check_tally(game)
        # Keys other than Esc do nothing at the tally: typed before the Esc
        # that leaves it, neither a new game (box 8 empty again) nor the help
        # page shows on the way to the title.
        help_first_line = harness.shipped_help_first_line()
        eighth = harness.GAME_PALETTE[harness.LEVEL_COLOURS[7]]
        others = []

        def title_after_the_tally(picture):
            if harness.title_shown(picture):
                return True
            if (picture.rgb(*harness.strip_box_outline_pixel(8)) == eighth
                    and picture.rgb(*harness.strip_box_inner_pixel(8)) == WHITE):
                others.append("a new game")
            elif not harness.text_mismatches(picture, 1, 1, help_first_line):
                others.append("the help page")
            return False

        game.keys("Return", "F1", "Up", "a", "Escape")
        picture, _ = game.wait_for(title_after_the_tally, "the title screen after the tally", timeout=5)
        if others:
            cls.findings["tally"].append(f"keys other than Esc at the tally led to {sorted(set(others))}")
        # The whole screen was cleared: nothing of the game is left.
        stray = harness.title_stray_pixels(picture)
        if stray:
            cls.findings["tally"].append(f"{len(stray)} pixels of the game left on the title screen, "
                                         f"first {stray[:5]}")
        game.keys("Escape")
        cls.exit_status = game.assert_exit(0, 5)

    @classmethod
    def play_level(cls, game, maze, record):
        level = maze.level
        start_cell = (1, maze.entrance_row)

        def level_started(picture):
            # The box is filled, the marker drawn, and the clock written
            # (it follows the first showing of the maze).
            return (picture.rgb(*harness.strip_box_inner_pixel(level)) == GAME_PALETTE[maze.colour]
                    and picture.rgb(*maze.centre(*start_cell)) == GAME_PALETTE[maze.colour]
                    and harness.clock_field(picture, level).strip().isdigit())

        level_started.describe = lambda picture: (
            f"box {level} inside {harness.colour_name(picture.rgb(*harness.strip_box_inner_pixel(level)))}, "
            f"start cell centre {harness.colour_name(picture.rgb(*maze.centre(*start_cell)))}, "
            f"clock field {harness.clock_field(picture, level)!r}")

        picture, before = game.wait_for(level_started, f"level {level} with its marker", timeout=10)
        record.start = (before + picture.taken_at) / 2
        cls.findings["walls"] += maze.wall_findings(picture)
        cls.findings["marker"] += maze.marker_findings(picture, *start_cell)
        cls.check_strip(picture, level)
        cls.check_running_clock(picture, record)

        path = maze.solve()
        half = len(path) // 2
        cell = start_cell
        for move in path[:half]:
            dx, dy = harness.DIRECTIONS[move]
            cell = (cell[0] + dx, cell[1] + dy)
        # Left from the start cell always meets the closed left edge.
        first_keys = ["Left"] + (IGNORED_KEYS if level == 1 else []) + path[:half]
        closed = [move for move in harness.DIRECTIONS if not maze.passage_open(*cell, move)]
        first_keys += closed[:1]
        game.keys(*first_keys)
        record.accepted_moves += half
        picture = cls.wait_for_marker(game, maze, cell, "half way")
        if cell != start_cell:
            cls.findings["marker"] += maze.trail_findings(picture, *start_cell)

        game.keys(*path[half:-1])
        record.accepted_moves += len(path) - 1 - half
        last_cell = (maze.columns, maze.entrance_row)
        picture = cls.wait_for_marker(game, maze, last_cell, "before the exit")
        cls.check_running_clock(picture, record)
        cls.last_maze_picture = picture

        record.exit = time.monotonic()
        game.keys(path[-1])
        record.accepted_moves += 1

    @classmethod
    def wait_for_marker(cls, game, maze, cell, where):
        def marker_there(picture):
            return not maze.marker_findings(picture, *cell)

        marker_there.describe = lambda picture: "; ".join(maze.marker_findings(picture, *cell))
        picture, _ = game.wait_for(marker_there, f"level {maze.level}'s marker {where} in cell {cell}",
                                   timeout=8)
        return picture

    @classmethod
    def check_running_clock(cls, picture, record):
        shown = harness.clock_field(picture, record.level)
        elapsed = picture.taken_at - record.start
        try:
            value = int(shown)
        except ValueError:
            cls.findings["clock"].append(f"level {record.level}: the clock field shows {shown!r}")
            return
        if shown != f"{value:4d}" or abs(value - elapsed) > 1.0:
            cls.findings["clock"].append(f"level {record.level}: the running clock shows {shown!r} "
                                         f"{elapsed:.2f} s into the level")

    @classmethod
    def check_strip(cls, picture, level):
        """Boxes before the level: filled, with their time; the level's box:
        filled; boxes after it: outlines only."""
        for box in range(1, 9):
            colour = GAME_PALETTE[harness.LEVEL_COLOURS[box - 1]]
            inner = picture.rgb(*harness.strip_box_inner_pixel(box))
            edge = picture.rgb(*harness.strip_box_outline_pixel(box))
            if edge != colour:
                cls.findings["strip"].append(f"at level {level}: box {box}'s left edge is "
                                             f"{harness.colour_name(edge)}, expected {harness.colour_name(colour)}")
            expected_inner = colour if box <= level else WHITE
            if inner != expected_inner:
                cls.findings["strip"].append(f"at level {level}: inside box {box} is "
                                             f"{harness.colour_name(inner)}, expected "
                                             f"{harness.colour_name(expected_inner)}")
            if box < level:
                cls.record_final_time(picture, box)

    @classmethod
    def record_final_time(cls, picture, box):
        record = cls.levels[box - 1]
        shown = harness.clock_field(picture, box)
        try:
            value = int(shown)
        except ValueError:
            cls.findings["clock"].append(f"box {box} shows {shown!r} after its level")
            return
        if record.shown_time is None:
            record.shown_time = value
            measured = record.exit - record.start
            if shown != f"{value:4d}" or abs(value - measured) > 1.0:
                cls.findings["clock"].append(f"level {box}: its box shows {shown!r}, the level took "
                                             f"{measured:.2f} s by the wall clock")
        elif value != record.shown_time:
            cls.findings["clock"].append(f"box {box} changed from {record.shown_time} to {value}")

    @classmethod
    def check_tally(cls, game):
        def tally_shown(picture):
            return not harness.text_mismatches(picture, 11, 21, " Gratuliere! Alle Labyrinthe geschafft! ")

        tally_shown.describe = lambda picture: repr(harness.read_text(picture, 11, 21, 40))
        picture, _ = game.wait_for(tally_shown, "the final tally", timeout=10)
        for box in range(1, 9):
            cls.record_final_time(picture, box)
        total = sum(record.shown_time or 0 for record in cls.levels)
        cls.tally_total = total
        expected_rows = [(11, 21, " Gratuliere! Alle Labyrinthe geschafft! "),
                         (13, 22, f" Benötigte Gesamtzeit: {total:5d} Sekunden "),
                         (15, 24, " Weiter mit der <ESCAPE> - Taste ")]
        for row, column, text in expected_rows:
            if harness.text_mismatches(picture, row, column, text):
                cls.findings["tally"].append(f"row {row}: expected {text!r}, shows "
                                             f"{harness.read_text(picture, row, column, len(text))!r}")
        # The tally's box, (150, 145) to (490, 253) in attribute 15, around the texts.
        for x, y in [(150, 145), (490, 253), (155, 200), (485, 150), (320, 250)]:
            seen = picture.rgb(x, y)
            if seen != DARK_RED:
                cls.findings["tally"].append(f"the tally box at ({x}, {y}) is {harness.colour_name(seen)}")
        # Around the box the last maze stays as it was before its exit move.
        outside = ([(149, y) for y in range(145, 254, 9)] + [(491, y) for y in range(145, 254, 9)]
                   + [(x, 144) for x in range(150, 491, 17)] + [(x, 254) for x in range(150, 491, 17)])
        for x, y in outside:
            if picture.rgb(x, y) != cls.last_maze_picture.rgb(x, y):
                cls.findings["tally"].append(f"the tally changed ({x}, {y}), outside its box, to "
                                             f"{harness.colour_name(picture.rgb(x, y))}")

    # -- the checks

    def assertPlayed(self):
        if self.play_error:
            self.fail(f"the game could not be played through: {self.play_error}")

    def assertNoFindings(self, kind):
        findings = self.findings[kind]
        self.assertEqual([], findings, f"{len(findings)} {kind} findings:\n" + "\n".join(findings[:40]))

    def test_walls_of_every_maze(self):
        # Given the mazes the dump tool builds, when each level appears,
        # then every wall and every open passage shows at its grid line.
        self.assertPlayed()
        self.assertNoFindings("walls")

    def test_marker_moves_along_the_way(self):
        self.assertPlayed()
        self.assertNoFindings("marker")

    def test_strip_boxes_and_level_times(self):
        # Each box's time matches the wall clock within a second, and the
        # running clock did too while the level was played.
        self.assertPlayed()
        self.assertNoFindings("strip")
        self.assertNoFindings("clock")
        self.assertEqual([], [record.level for record in self.levels if record.shown_time is None])

    def test_tally_and_return_to_title(self):
        # The total is the sum of the eight times shown; Esc leads back to
        # the title and Esc there ends the program with status 0.
        self.assertPlayed()
        self.assertNoFindings("tally")
        self.assertEqual(0, self.exit_status)

    def sound_by_level(self):
        """The tones split into per-level groups: clicks, then the tune's five
        notes (the exit click may run straight into the first note)."""
        tones = list(self.sound.tones)
        groups = []
        for record in self.levels:
            clicks = []
            while tones and tones[0].length < CLICK_SAMPLES + TWO_MS and len(clicks) < record.accepted_moves:
                clicks.append(tones.pop(0))
            notes = tones[:5]
            del tones[:5]
            first_note_samples = harness.units_to_samples(TUNE[0][1])
            if (notes and len(clicks) == record.accepted_moves - 1
                    and abs(notes[0].length - CLICK_SAMPLES - first_note_samples) <= TWO_MS):
                click, note = self.sound.split(notes[0], CLICK_SAMPLES)
                clicks.append(click)
                notes[0] = note
            groups.append((record, clicks, notes))
        return groups, tones

    def test_one_click_per_accepted_move(self):
        # Every accepted move clicks once, about 300 Hz for about 5 ms;
        # blocked moves and ignored keys sound nothing.
        self.assertPlayed()
        groups, rest = self.sound_by_level()
        problems = []
        for record, clicks, _ in groups:
            if len(clicks) != record.accepted_moves:
                problems.append(f"level {record.level}: {len(clicks)} clicks for {record.accepted_moves} "
                                f"accepted moves")
            for click in clicks:
                if abs(click.length - CLICK_SAMPLES) > TWO_MS or abs(click.frequency / CLICK_HZ - 1) > 0.05:
                    problems.append(f"level {record.level}: click {click}, expected "
                                    f"{CLICK_SAMPLES / 48:.1f} ms of {CLICK_HZ:.1f} Hz")
        if rest:
            problems.append(f"{len(rest)} tones after the last tune: {rest[:5]}")
        self.assertEqual([], problems, "\n".join(problems[:40]))

    def test_tune_after_every_level(self):
        # C E G E C: 262, 330, 392, 330, 262 Hz (as the timer divisors give
        # them) for 87, 43, 87, 87, 87 units, each followed by its rest.
        self.assertPlayed()
        groups, _ = self.sound_by_level()
        problems = []
        for record, _, notes in groups:
            if len(notes) != 5:
                problems.append(f"level {record.level}: {len(notes)} tune notes: {notes}")
                continue
            for i, (note, (frequency, units, rest)) in enumerate(zip(notes, TUNE)):
                wanted_hz = speaker_hz(frequency)
                wanted_samples = harness.units_to_samples(units)
                if abs(note.frequency / wanted_hz - 1) > 0.01 or abs(note.length - wanted_samples) > TWO_MS:
                    problems.append(f"level {record.level} note {i + 1}: {note}, expected "
                                    f"{wanted_samples / 48:.1f} ms of {wanted_hz:.1f} Hz")
                if i < 4:
                    gap = notes[i + 1].start - (note.start + note.length)
                    if abs(gap - harness.units_to_samples(rest)) > TWO_MS:
                        problems.append(f"level {record.level}: rest after note {i + 1} lasts "
                                        f"{gap / 48:.1f} ms, expected {harness.units_to_samples(rest) / 48:.1f}")
            whole = notes[4].start + notes[4].length - notes[0].start
            wanted = harness.units_to_samples(sum(u + r for _, u, r in TUNE) - TUNE[-1][2])
            if abs(whole - wanted) > TWO_MS:
                problems.append(f"level {record.level}: the tune sounds {whole / 48:.1f} ms, expected "
                                f"{wanted / 48:.1f}")
        self.assertEqual([], problems, "\n".join(problems[:40]))


if __name__ == "__main__":
    unittest.main()
