# SPDX-License-Identifier: GPL-2.0-or-later
"""The settings file as a player keeps it: a hand-edited file keeps its
lines through the game's changes, the command line's --no-mute holds for
one run, a refused file is never written, and the window's size survives a
start in full screen."""
import os
import stat
import time
import unittest

import harness
from harness import HarnessError

SCREEN = (1600, 1200)


def wait_until(condition, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise HarnessError(f"{what} not within {timeout} s")


def window_title(game):
    result = harness.run_tool(["xprop", "-id", str(game.window), "_NET_WM_NAME"], env=game.xserver.env())
    return result.stdout


def read(path):
    with open(path, "rb") as settings:
        return settings.read()


def settings_warnings(game):
    return [line for line in game.stderr_text().splitlines() if "settings" in line]


class SettingsFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls, width=SCREEN[0], height=SCREEN[1], window_manager=True)
        cls.first_maze = harness.first_game_mazes()[0]

    def config(self, text=None):
        """A config directory of the test's own; the settings file's path in it."""
        config = harness.make_scratch("zirk-e2e-settings-")
        self.addCleanup(harness.remove_scratch, config)
        path = os.path.join(config, "zirk", "zirk.conf")
        os.makedirs(os.path.dirname(path))
        if text is not None:
            with open(path, "wb") as settings:
                settings.write(text)
        return config, path

    def start(self, config, arguments=()):
        return harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env={"XDG_CONFIG_HOME": config},
                                           arguments=list(arguments))

    def quit(self, game):
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(20), game.stderr_text())

    def wait_for_size(self, game, size, what):
        wait_until(lambda: game.geometry()[2:] == size, f"{what} ({size[0]} x {size[1]}; "
                   f"last {game.geometry()[2:]})")

    def test_hand_edited_file_keeps_every_line_through_ctrl_f8_a_resize_and_alt_enter(self):
        # Given the player's own file, with a comment of theirs and one after
        # a value, when Ctrl+F8, Alt+Enter and a resize change settings, then
        # every line stays and only the changed values are written.
        text = (b"# my own settings\n"
                b"fullscreen = true  # on the big screen\n"
                b"mute_when_inactive = true\n")
        config, path = self.config(text)
        game = self.start(config)
        self.assertEqual([], settings_warnings(game))
        self.wait_for_size(game, SCREEN, "the window in full screen")

        game.keys("ctrl+F8")
        wait_until(lambda: b"mute = true" in read(path), "the mute in the file")
        self.assertTrue(read(path).startswith(text), read(path))
        game.keys("alt+Return")
        wait_until(lambda: b"fullscreen = false  # on the big screen" in read(path), "the window in the file")
        harness.run_tool(["xdotool", "windowsize", str(game.window), "800", "600"], env=self.xserver.env())
        self.wait_for_size(game, (800, 600), "the resized window")
        self.quit(game)
        self.assertEqual(b"# my own settings\n"
                         b"fullscreen = false  # on the big screen\n"
                         b"mute_when_inactive = true\n"
                         b"mute = true\n"
                         b"window_size = 800x600\n", read(path))
        self.assertEqual(["zirk.conf"], os.listdir(os.path.dirname(path)))

    def test_a_skipped_line_is_named_on_stderr_and_in_the_title(self):
        # Given a line the game cannot use, then the run says which on
        # stderr and in the window's title, and takes the rest.
        config, path = self.config(b"colour = blue\nfullscreen = no\n")
        game = self.start(config)
        warnings = settings_warnings(game)
        self.assertEqual(1, len(warnings), warnings)
        self.assertIn(path + ", line 1: unknown key (colour)", warnings[0])
        wait_until(lambda: "unknown key" in window_title(game), "the warning in the title")
        wait_until(lambda: "unknown key" not in window_title(game), "the title's note running out")
        self.quit(game)
        self.assertEqual(b"colour = blue\nfullscreen = no\n", read(path))

    def test_no_mute_plays_sound_with_mute_in_the_file_and_leaves_the_file(self):
        # Given mute = true in the file, when the game starts with --no-mute
        # and the disc moves, then its click sounds, and the file is as it was.
        text = b"mute = true\n"
        config, path = self.config(text)
        before = os.stat(path)
        game = self.start(config, ["--no-mute"])
        game.keys("Return")
        game.wait_for(lambda p: harness.clock_field(p, 1).strip().isdigit(), "level 1", timeout=20)
        game.keys(self.first_maze.solve()[0])
        wait_until(lambda: any(sample != 0 for sample in game.sound().samples), "the click of the first move")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen", timeout=20)
        self.quit(game)
        self.assertEqual(text, read(path))
        self.assertEqual(before.st_mtime_ns, os.stat(path).st_mtime_ns)

    def test_a_fifo_in_the_files_place_is_refused_said_once_and_never_written(self):
        # Given a FIFO as the settings file, when Ctrl+F8 changes a setting
        # and the game ends, then the FIFO is still one and the warning came
        # once, saying that changes are not kept.
        config, path = self.config()
        os.mkfifo(path)
        game = self.start(config)
        game.keys("ctrl+F8")
        wait_until(lambda: "sound off" in window_title(game), "the mute's note in the title")
        self.quit(game)
        self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode))
        warnings = settings_warnings(game)
        self.assertEqual(1, len(warnings), warnings)
        self.assertIn("changes are not kept this run", warnings[0])

    def test_window_size_survives_a_start_in_full_screen(self):
        # Given the window resized to 1500 x 1000 and quit, then started,
        # switched to full screen and quit, when it starts again (in full
        # screen) and Alt+Enter takes it back, then it is 1500 x 1000 and
        # the file still says so.
        config, path = self.config()
        game = self.start(config)
        harness.run_tool(["xdotool", "windowsize", str(game.window), "1500", "1000"], env=self.xserver.env())
        self.wait_for_size(game, (1500, 1000), "the resized window")
        self.quit(game)

        game = self.start(config)
        self.wait_for_size(game, (1500, 1000), "the second run's window")
        game.keys("alt+Return")
        self.wait_for_size(game, SCREEN, "full screen")
        self.quit(game)
        self.assertIn(b"fullscreen = true", read(path))

        game = self.start(config)
        self.wait_for_size(game, SCREEN, "the third run in full screen")
        game.keys("alt+Return")
        self.wait_for_size(game, (1500, 1000), "the window back from full screen")
        self.quit(game)
        self.assertIn(b"window_size = 1500x1000", read(path))
        self.assertIn(b"fullscreen = false", read(path))


if __name__ == "__main__":
    unittest.main()
