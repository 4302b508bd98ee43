# SPDX-License-Identifier: GPL-2.0-or-later
"""The title screen as the program shows it at start, and the keys on it."""
import unittest

import harness


class TitleScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # 2560 x 1600 without a panel: 90% is 2304 x 1440, which holds the
        # picture three times (1920 x 1440, the height exactly at the limit).
        cls.xserver = harness.shared_xserver(cls, width=2560, height=1600)

    def test_title_at_start(self):
        # Given a fresh start, then the seven texts stand at their cells in
        # dark red (20, 0, 0 -> 81, 0, 0) on white, nothing else is drawn,
        # and the window has the documented size.
        game = harness.start_game(self.addCleanup, self.xserver)
        picture = game.screenshot()
        self.assertEqual([], harness.title_mismatches(picture))
        stray = harness.title_stray_pixels(picture)
        self.assertEqual([], stray[:20], f"{len(stray)} pixels are neither the white background nor text")
        self.assertEqual((1920, 1440), game.geometry()[2:], "window size: 3 x 640 x 480 fits 90% of 2560 x 1600")

    def test_unknown_keys_change_nothing_and_escape_ends(self):
        # Given the title screen, when letters, digits, other function keys,
        # the arrows, space and Tab are typed, then the picture stays as it
        # was and the program goes on: F1 after them still opens the help
        # page, with nothing but the title on the screen before it, so they
        # were read and none was taken for a key of the title. Esc leaves
        # the page, and Esc on the title then ends the program with status 0.
        game = harness.start_game(self.addCleanup, self.xserver)
        before = game.screenshot().all_pixels()
        game.keys("a", "z", "5", "F3", "F4", "F10", "Up", "Down", "Left", "Right", "space", "Tab", "BackSpace")
        after = game.screenshot().all_pixels()
        changed = [(x, y) for y in range(480) for x in range(640) if before[y][x] != after[y][x]]
        self.assertEqual([], changed[:20], f"{len(changed)} pixels changed")
        help_first_line = harness.shipped_help_first_line()
        games = []

        def help_page(picture):
            if picture.rgb(*harness.strip_box_outline_pixel(1)) == harness.GAME_PALETTE[13]:
                games.append(picture.taken_at)
            return not harness.text_mismatches(picture, 1, 1, help_first_line)

        help_page.describe = lambda picture: f"row 1 shows {harness.read_text(picture, 1, 1, 80)!r}"
        game.keys("F1")
        game.wait_for(help_page, "the help page after the unknown keys")
        self.assertEqual([], games, "a game started before the help page")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen after the help page")
        pid = game.process.pid
        game.keys("Escape")
        game.assert_exit(0, 3)
        self.assertFalse(harness.process_alive(pid))

if __name__ == "__main__":
    unittest.main()
