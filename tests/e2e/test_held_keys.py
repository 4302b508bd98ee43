# SPDX-License-Identifier: GPL-2.0-or-later
"""Keys already down when the window gains the focus: the X server's
auto-repeat of such a key reaches the new window as key presses, and the
game takes none of them until the key has come up and gone down again.

Each run holds its key in the X server before the game starts; the window
manager gives the new window the focus at once. A watcher on the game's
window (xev) shows when the held key's repeats have reached it, so the
test knows the game has had its chance to act on them."""
import os
import subprocess
import time
import unittest

import harness


class KeyWatch:
    """The key presses the X server delivers to a window, as xev prints them."""

    def __init__(self, add_cleanup, xserver, window):
        self.path = os.path.join(harness.make_scratch("zirk-e2e-xev-"), "xev.txt")
        add_cleanup(harness.remove_scratch, os.path.dirname(self.path))
        with open(self.path, "wb") as out:
            self.process = harness.start_process(
                ["stdbuf", "-oL", "xev", "-id", hex(window), "-event", "keyboard"],
                env=xserver.env(), stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        add_cleanup(harness.stop_process, self.process)

    def wait_for_presses(self, keysym, count, timeout=20.0):
        """Waits until count KeyPress events of keysym have reached the window."""
        deadline = time.monotonic() + timeout
        seen = 0
        while time.monotonic() < deadline:
            with open(self.path, errors="replace") as text:
                events = text.read().split("\n\n")
            seen = sum(1 for event in events if event.startswith("KeyPress") and f", {keysym})" in event)
            if seen >= count:
                return
            time.sleep(0.02)
        raise harness.HarnessError(f"{count} presses of {keysym} did not reach the window within {timeout} s "
                                   f"(seen {seen})")


class HeldAtStartTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls, window_manager=True)

    def hold(self, key):
        env = self.xserver.env()
        harness.run_tool(["xdotool", "keydown", key], env=env)
        self.addCleanup(harness.run_tool, ["xdotool", "keyup", key], env=env, check=False)

    def start_with_held(self, key):
        """The game started with key held, its title shown, and several of
        the key's repeats delivered to its window while it had the focus."""
        self.hold(key)
        game = harness.Game(self.xserver, audio="dummy")
        self.addCleanup(game.cleanup)
        game.start()
        game.find_window(timeout=20)
        watch = KeyWatch(self.addCleanup, self.xserver, game.window)
        game.wait_for(harness.title_shown, "the title screen", timeout=20)
        watch.wait_for_presses(key, 5)
        picture = game.screenshot()
        self.assertTrue(harness.title_shown(picture), f"the title did not stay with {key} held")
        harness.run_tool(["xdotool", "keyup", key], env=self.xserver.env())
        return game

    def test_enter_held_from_the_terminal_shows_the_title_and_a_fresh_press_starts(self):
        game = self.start_with_held("Return")
        game.keys("Return")
        game.wait_for(lambda p: harness.clock_field(p, 1).strip().isdigit(), "level 1", timeout=20)
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen again", timeout=20)
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(20), game.stderr_text())
        self.assertEqual("", game.stderr_text())

    def test_escape_held_at_start_does_not_end_the_game_and_a_fresh_press_does(self):
        game = self.start_with_held("Escape")
        self.assertTrue(game.running(), f"zirk ended with Escape held: {game.stderr_text()!r}")
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(20), game.stderr_text())
        self.assertEqual("", game.stderr_text())


if __name__ == "__main__":
    unittest.main()
