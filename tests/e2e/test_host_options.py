# SPDX-License-Identifier: GPL-2.0-or-later
"""Options that switch off and the integer-scale key: what holds for a run,
what is saved; and that text from outside reaches stderr as text."""
import os
import time
import unittest

import harness
from harness import HarnessError

SCREEN = (1600, 1200)
BLACK = (0, 0, 0)


def wait_until(condition, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise HarnessError(f"{what} not within {timeout} s")


def left_band_black(picture):
    """The window's leftmost 60 columns all black: the bar an 800 x 600
    window shows beside a picture at its own size (80 columns wide)."""
    image = picture.image
    return all(image.pixel(x, y) == BLACK for x in range(0, 60, 3) for y in range(0, image.height, 5))


def window_title(game):
    return harness.run_tool(["xprop", "-id", str(game.window), "_NET_WM_NAME"], env=game.xserver.env()).stdout


class HostOptionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls, width=SCREEN[0], height=SCREEN[1], window_manager=True)

    def config(self):
        config = harness.make_scratch("zirk-e2e-options-")
        self.addCleanup(harness.remove_scratch, config)
        return config, os.path.join(config, "zirk", "zirk.conf")

    def start(self, config, arguments=()):
        return harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env={"XDG_CONFIG_HOME": config},
                                           arguments=list(arguments))

    def quit(self, game):
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(20), game.stderr_text())

    def settings(self, path):
        try:
            with open(path) as settings:
                return settings.read()
        except FileNotFoundError:
            return ""

    def test_ctrl_f7_switches_whole_multiples_and_is_saved_the_options_are_not(self):
        config, path = self.config()
        # --integer-scale holds for its run and is not written.
        game = self.start(config, ["--integer-scale"])
        game.keys("ctrl+F8")
        wait_until(lambda: "mute = true" in self.settings(path), "the mute in the file")
        self.quit(game)
        self.assertIn("integer_scale = false", self.settings(path))

        # In an 800 x 600 window the picture fills it; Ctrl+F7 puts it at its
        # own size in black bars, and that is saved.
        game = self.start(config)
        harness.run_tool(["xdotool", "windowsize", str(game.window), "800", "600"], env=self.xserver.env())
        game.wait_for(lambda p: p.image.width == 800 and not left_band_black(p), "the picture filling 800 x 600")
        game.keys("ctrl+F7")
        game.wait_for(lambda p: p.image.width == 800 and left_band_black(p), "the picture in black bars")
        wait_until(lambda: "whole multiples" in window_title(game), "the key's note in the title")
        wait_until(lambda: "integer_scale = true" in self.settings(path), "integer_scale in the file")
        self.quit(game)

        # --no-integer-scale undoes the file's for one run and leaves it.
        game = self.start(config, ["--no-integer-scale"])
        game.wait_for(lambda p: p.image.width == 800 and not left_band_black(p), "the picture filling the window")
        self.quit(game)
        self.assertIn("integer_scale = true", self.settings(path))

    def test_a_scale_that_cannot_fit_says_what_it_used(self):
        config, _path = self.config()
        game = self.start(config, ["--scale=3"])
        wait_until(lambda: "--scale=3 does not fit" in game.stderr_text(), "the word on the scale")
        self.assertIn("the window opens at 1280x960", game.stderr_text())
        self.assertEqual((1280, 960), game.geometry()[2:])
        self.quit(game)

    def test_a_pictures_directory_with_escapes_is_shown_as_text(self):
        # Given XDG_PICTURES_DIR with ESC in it, when Ctrl+F5 saves a
        # screenshot there, then stderr names it with '?' for the ESC.
        config, _path = self.config()
        pictures = os.path.join(config, "pic\x1b[2Jtures")
        with open(os.path.join(config, "user-dirs.dirs"), "w") as user_dirs:
            user_dirs.write(f'XDG_PICTURES_DIR="{pictures}"\n')
        game = self.start(config)
        game.keys("ctrl+F5")
        wait_until(lambda: "screenshot saved as" in game.stderr_text(), "the screenshot's line")
        self.quit(game)
        self.assertNotIn("\x1b", game.stderr_text())
        self.assertIn(os.path.join(config, "pic?[2Jtures", "ZIRK", "zirk-"), game.stderr_text())
        self.assertEqual(1, len(os.listdir(os.path.join(pictures, "ZIRK"))))


if __name__ == "__main__":
    unittest.main()
