# SPDX-License-Identifier: GPL-2.0-or-later
"""The desktop host's own chores: the window's class, icon and pointer, the
screenshot and mute keys, and the settings that stick between runs."""
import os
import re
import struct
import sys
import threading
import time
import unittest
import zlib

import harness
from harness import HarnessError

ENTRY_ID = "io.github.zirk.Zirk"
DESKTOP_ENTRY = os.path.join(harness.SOURCE_DIR, "data", ENTRY_ID + ".desktop")
X_POINTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x_pointer.py")
# The level tune, "o2 l8cl16el8gl8el8c": its notes' sounding and resting
# units; PlayMusic returns once the last rest has passed.
TUNE_UNITS = [(87, 12), (43, 6), (87, 12), (87, 12), (87, 12)]
TUNE_SECONDS = sum(sound + rest for sound, rest in TUNE_UNITS) * harness.UNIT_SECONDS
TUNE_SOUNDING_SAMPLES = harness.units_to_samples(sum(sound for sound, _ in TUNE_UNITS))
CLICK_SAMPLES = harness.units_to_samples(2)


def xprop(game, *properties):
    return harness.run_tool(["xprop", "-id", str(game.window), *properties], env=game.xserver.env()).stdout


def wait_until(condition, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise HarnessError(f"{what} not within {timeout} s")


def read_indexed_png(path):
    """(width, height, bit depth, colour type, palette, rows of indices)."""
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise HarnessError(f"{path} is no PNG")
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    palette = [tuple(chunks[b"PLTE"][i:i + 3]) for i in range(0, len(chunks[b"PLTE"]), 3)]
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = (width * depth + 7) // 8
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 1] if i > 0 else 0
            up = previous[i]
            corner = previous[i - 1] if i > 0 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = bytes(line)
        per_byte = 8 // depth
        rows.append([(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                     for x in range(width)])
    return width, height, depth, colour_type, palette, rows


def pointer_opaque_pixels(xserver, x, y):
    """How many pixels of the pointer the X server shows with the pointer
    moved to (x, y): 0 when it is hidden."""
    result = harness.run_tool([sys.executable, X_POINTER, xserver.display, str(x), str(y)], env=xserver.env())
    _width, _height, opaque = map(int, result.stdout.split())
    return opaque


def sounding_samples(game):
    return sum(1 for sample in game.sound().samples if sample != 0)


def settings_text(game):
    try:
        with open(os.path.join(game.scratch, "config", "zirk", "zirk.conf")) as settings:
            return settings.read()
    except FileNotFoundError:
        return ""


def play_to_the_last_cell(game, maze):
    """Starts the game's first level and steers to the cell before its exit;
    returns the level's start time and the exit move."""
    game.keys("Return")
    picture, before = game.wait_for(lambda p: harness.clock_field(p, 1).strip().isdigit(), "level 1",
                                    timeout=10)
    started = (before + picture.taken_at) / 2
    path = maze.solve()
    game.keys(*path[:-1])
    game.wait_for(lambda p: not maze.marker_findings(p, maze.columns, maze.entrance_row),
                  "the marker before the exit", timeout=8)
    return started, path[-1]


def level_2_drawn(picture):
    return picture.rgb(*harness.strip_box_inner_pixel(2)) == harness.GAME_PALETTE[harness.LEVEL_COLOURS[1]]


class FileHistory:
    """The distinct texts a file has held, in order, read every few
    milliseconds by a thread until stopped."""

    def __init__(self, path):
        self.path = path
        self.texts = []
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._watch, name="file history", daemon=True)
        self._look()
        self.thread.start()

    def _look(self):
        try:
            with open(self.path) as file:
                text = file.read()
        except FileNotFoundError:
            text = None
        if not self.texts or self.texts[-1] != text:
            self.texts.append(text)

    def _watch(self):
        while not self.stopped.wait(0.005):
            self._look()

    def stop(self):
        self.stopped.set()
        self.thread.join(timeout=5)
        self._look()
        return self.texts


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)
        cls.first_maze, cls.second_maze = harness.first_game_mazes()[:2]

    def exit_level_1(self, game, exit_move):
        """The exit move of level 1; waits for level 2 and returns how long
        the game was held from the move's arrival, as bounds."""
        timing = harness.time_the_exit(game, self.first_maze, exit_move, level_2_drawn)
        self.assertLess(timing.shortest, TUNE_SECONDS + 2.0, f"the level's end held up: {timing}")
        return timing

    def test_ctrl_f8_silences_the_sound_but_not_its_timing_and_is_saved(self):
        # Given Ctrl+F8 on the title screen, when level 1 is played out,
        # then nothing sounds, yet the tune holds the game as long as it
        # lasts and the clock is the wall clock's; the mute is saved. Ctrl+F8
        # again brings the click back, and that too is saved.
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        game.keys("ctrl+F8")
        wait_until(lambda: "sound off" in xprop(game, "_NET_WM_NAME"), "the mute's note in the title")
        started, exit_move = play_to_the_last_cell(game, self.first_maze)
        wait_until(lambda: "mute = true" in settings_text(game), "the mute in the settings file")
        timing = self.exit_level_1(game, exit_move)
        self.assertGreaterEqual(timing.longest, TUNE_SECONDS - 0.05,
                                f"the muted tune did not hold the game: {timing}")
        shown = harness.clock_field(timing.picture, 1)
        self.assertLessEqual(abs(int(shown) - (timing.arrived - started)), 1.0, f"level 1's box shows {shown!r}")
        self.assertEqual(0, sounding_samples(game))

        game.keys("ctrl+F8")
        wait_until(lambda: "sound on" in xprop(game, "_NET_WM_NAME"), "the unmute's note in the title")
        second = self.second_maze
        move = next(d for d in ("Right", "Down", "Up") if second.passage_open(1, second.entrance_row, d))
        game.keys(move)
        wait_until(lambda: sounding_samples(game) > 0, "the click after Ctrl+F8 again")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen", timeout=3)
        game.keys("Escape")
        game.assert_exit(0, 5)
        self.assertIn("mute = false", settings_text(game))

    def test_mute_when_inactive_silences_the_tune_once_the_focus_goes(self):
        # Given mute_when_inactive, when the window loses the focus while the
        # tune plays, then the rest of the tune is silent but still holds the
        # game; with the focus back a click sounds again.
        config = harness.make_scratch("zirk-e2e-config-")
        self.addCleanup(harness.remove_scratch, config)
        os.makedirs(os.path.join(config, "zirk"))
        with open(os.path.join(config, "zirk", "zirk.conf"), "w") as settings:
            settings.write("# settings\nmute_when_inactive = true\n")
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env={"XDG_CONFIG_HOME": config})
        _, exit_move = play_to_the_last_cell(game, self.first_maze)
        clicks = sounding_samples(game)
        self.assertGreater(clicks, 0, "no click with the focus on the window")
        root = re.search(r"Window id: (0x[0-9a-f]+)",
                         harness.run_tool(["xwininfo", "-root"], env=self.xserver.env()).stdout).group(1)
        pressed = time.monotonic()
        game.keys(exit_move)
        # The focus goes once the capture holds more than the exit's click:
        # the tune has begun, after the last look that found none.
        not_yet = pressed
        deadline = pressed + 20
        while sounding_samples(game) <= clicks + 2 * CLICK_SAMPLES:
            self.assertLess(time.monotonic(), deadline, "the tune did not begin")
            not_yet = time.monotonic()
        harness.run_tool(["xdotool", "windowfocus", "--sync", root], env=self.xserver.env(), timeout=5)
        focus_gone = time.monotonic() - not_yet
        picture, _ = game.wait_for(level_2_drawn, "level 2", timeout=6, interval=0.005)
        # The move arrived after `pressed`: the game was held at most this long.
        self.assertGreaterEqual(picture.done_at - pressed, TUNE_SECONDS - 0.05,
                                "the silenced tune did not hold the game")
        tune = sounding_samples(game) - clicks
        # The tune sounded at most from the last look without it until the
        # focus had gone, and a little more that the device held queued.
        self.assertLess(tune, TUNE_SOUNDING_SAMPLES * (focus_gone + 0.2) / TUNE_SECONDS,
                        f"{tune} of the tune's {TUNE_SOUNDING_SAMPLES} samples sounded, "
                        f"the focus went {focus_gone:.2f} s in")
        self.assertLess(tune, TUNE_SOUNDING_SAMPLES, "the whole tune sounded")

        before_click = sounding_samples(game)
        second = self.second_maze
        move = next(d for d in ("Right", "Down", "Up") if second.passage_open(1, second.entrance_row, d))
        game.keys(move)  # gives the window the focus first
        wait_until(lambda: sounding_samples(game) > before_click, "a click with the focus back")

    def test_window_class_is_the_desktop_entrys_and_the_icon_is_set(self):
        # Given the desktop entry's StartupWMClass, when the game's window
        # opens, then its WM_CLASS names that class (so a desktop groups it
        # under the entry) and it carries the 64 x 64 icon.
        with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
            startup_class = re.search(r"^StartupWMClass=(.*)$", entry.read(), re.M).group(1)
        self.assertEqual(ENTRY_ID, startup_class)
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        self.assertIn(f'WM_CLASS(STRING) = "{ENTRY_ID}", "{ENTRY_ID}"', xprop(game, "WM_CLASS"))
        self.assertIn("Icon (64 x 64)", xprop(game, "_NET_WM_ICON"))

    def test_ctrl_f5_saves_the_picture_and_the_game_sees_no_key(self):
        # Given the title screen, when Ctrl+F5 is pressed twice, then two
        # indexed PNGs of the 640 x 480 picture with its palette are in the
        # game's screenshot directory (the second with -2 when both fall in
        # one second), each path on stderr and for a few seconds in the
        # window's title; the title screen stays.
        game = harness.start_game(self.addCleanup, self.xserver)
        directory = os.path.join(game.scratch, "data", "zirk", "screenshots")
        game.keys("ctrl+F5", "ctrl+F5")
        saved = wait_until(lambda: re.findall(r"^zirk: screenshot saved as (.*)$", game.stderr_text(), re.M)[:2]
                           if len(re.findall("screenshot saved", game.stderr_text())) >= 2 else None,
                           "two screenshot lines on stderr")
        self.assertEqual(2, len(set(saved)))
        for path in saved:
            self.assertEqual(directory, os.path.dirname(path))
            self.assertRegex(os.path.basename(path), r"^zirk-\d{8}-\d{6}(-2)?\.png$")
        wait_until(lambda: saved[-1] in xprop(game, "_NET_WM_NAME"), "the path in the window's title")
        # A few seconds later the title is the game's again, on a still
        # screen too.
        wait_until(lambda: xprop(game, "_NET_WM_NAME").strip().endswith('= "ZIRK 1.0"'),
                   "the plain title back", timeout=8)

        picture = game.screenshot()
        self.assertTrue(harness.title_shown(picture), "a key reached the game")
        width, height, depth, colour_type, palette, rows = read_indexed_png(saved[0])
        self.assertEqual((640, 480, 4, 3), (width, height, depth, colour_type))
        shown = picture.all_pixels()
        wrong = [(x, y) for y in range(0, 480, 3) for x in range(0, 640, 3) if palette[rows[y][x]] != shown[y][x]]
        self.assertEqual([], wrong[:10], f"{len(wrong)} sampled pixels differ from the window's picture")
        game.keys("Escape")
        game.assert_exit(0, 5)

    def test_failed_screenshot_says_so_and_the_game_goes_on(self):
        # Given a data directory that is a file, when Ctrl+F5 is pressed,
        # then stderr and the window's title say the screenshot was not
        # saved, and Enter still starts a game.
        scratch = harness.make_scratch("zirk-e2e-data-")
        self.addCleanup(harness.remove_scratch, scratch)
        blocked = os.path.join(scratch, "not-a-directory")
        with open(blocked, "w") as file:
            file.write("x")
        game = harness.start_game(self.addCleanup, self.xserver, extra_env={"XDG_DATA_HOME": blocked})
        game.keys("ctrl+F5")
        line = wait_until(lambda: re.search(r"^zirk: screenshot not saved: .+$", game.stderr_text(), re.M),
                          "the failure on stderr").group(0)
        self.assertIn(blocked, line)
        wait_until(lambda: "screenshot not saved" in xprop(game, "_NET_WM_NAME"), "the failure in the title")
        self.assertNotIn("saved as", game.stderr_text())
        game.keys("Return")
        game.wait_for(lambda p: harness.clock_field(p, 1).strip().isdigit(), "level 1", timeout=10)

    def test_settings_line_skipped_then_changes_written_around_it_and_read_back(self):
        # Given a settings file with a key the game does not write, then the
        # run warns once of that line and leaves the file as it is; when
        # Ctrl+F8 and a resize change settings, then their lines are added
        # and the unknown one kept, and the next run opens at the size it
        # was left at.
        config = harness.make_scratch("zirk-e2e-config-")
        self.addCleanup(harness.remove_scratch, config)
        path = os.path.join(config, "zirk", "zirk.conf")
        os.makedirs(os.path.dirname(path))
        hostile = "fullscreen = false\ncolour = blue\n"
        with open(path, "w") as settings:
            settings.write(hostile)
        env = {"XDG_CONFIG_HOME": config}
        # Every text the file has held, watched from before the start: a
        # rewrite before the first change would stand between the two.
        history = FileHistory(path)
        self.addCleanup(history.stop)

        game = harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env=env)
        warnings = [line for line in game.stderr_text().splitlines() if "settings" in line]
        self.assertEqual(1, len(warnings), warnings)
        self.assertIn(path, warnings[0])

        game.keys("ctrl+F8")
        harness.run_tool(["xdotool", "windowsize", str(game.window), "800", "600"], env=self.xserver.env())
        wait_until(lambda: game.geometry()[2:] == (800, 600), "the window at 800 x 600")

        def written():
            with open(path) as settings:
                text = settings.read()
            return text if "mute = true" in text and "window_size = 800x600" in text else None

        text = wait_until(written, "the changed settings in the file")
        self.assertEqual(hostile + "window_size = 800x600\nmute = true\n", text)
        texts = history.stop()
        self.assertEqual(hostile, texts[0])
        self.assertIn("mute = true", texts[1], f"the file was rewritten before the first change: {texts}")
        game.keys("Escape")
        game.assert_exit(0, 5)
        self.assertEqual([], [name for name in os.listdir(os.path.dirname(path)) if name != "zirk.conf"])

        again = harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env=env)
        wait_until(lambda: again.geometry()[2:] == (800, 600), "the next run's window at 800 x 600")
        warnings = [line for line in again.stderr_text().splitlines() if "settings" in line]
        self.assertEqual(1, len(warnings), warnings)
        self.assertIn("line 2: unknown key (colour)", warnings[0])
        printed = harness.run_tool([harness.zirk_binary(), "--print-config-path"],
                                   env=dict(self.xserver.env(), **env))
        self.assertEqual(path + "\n", printed.stdout)


class PointerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls, width=1024, height=768, window_manager=True)

    def test_pointer_hidden_over_the_picture_in_full_screen_only(self):
        # Given --fullscreen, the pointer over the picture is hidden; after
        # Alt+Enter it shows over the window, and after Alt+Enter again it
        # is hidden once more.
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, arguments=["--fullscreen"])

        def pointer_over_window():
            x, y, width, height = game.geometry()
            return pointer_opaque_pixels(self.xserver, x + width // 2, y + height // 2)

        for step, fullscreen in ((None, True), ("alt+Return", False), ("alt+Return", True)):
            with self.subTest(after=step, fullscreen=fullscreen):
                if step:
                    game.keys(step)
                wait_until(lambda: (game.geometry()[2:] == (1024, 768)) == fullscreen,
                           "full screen" if fullscreen else "the window")
                if fullscreen:
                    wait_until(lambda: pointer_over_window() == 0, "the pointer hidden")
                else:
                    wait_until(lambda: pointer_over_window() > 0, "the pointer shown")
                    # Not just for a moment: the host goes on with its events
                    # (Ctrl+F8's note in the title) and the window keeps it.
                    muted = "sound on" if "sound off" in xprop(game, "_NET_WM_NAME") else "sound off"
                    game.keys("ctrl+F8")
                    wait_until(lambda: muted in xprop(game, "_NET_WM_NAME"), "Ctrl+F8's note in the title")
                    self.assertGreater(pointer_over_window(), 0)


if __name__ == "__main__":
    unittest.main()
