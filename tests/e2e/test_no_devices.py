# SPDX-License-Identifier: GPL-2.0-or-later
"""The game without a sound device, and without a display."""
import os
import subprocess
import time
import unittest

import harness
from harness import GAME_PALETTE

TUNE_SECONDS = 445 * harness.UNIT_SECONDS  # the tune's notes and rests: about 1.11 s


class NoAudioDeviceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)
        cls.mazes = harness.first_game_mazes()

    def test_level_finishes_and_the_tune_still_waits(self):
        # Given SDL's dummy audio driver, or an audio driver that does not
        # exist (no device at all), when level 1 is finished, then the time
        # stands in its box and the next level starts after the tune's
        # length, as with sound.
        first, second = self.mazes[0], self.mazes[1]
        for driver in ("dummy", "zirk-no-such-driver"):
            with self.subTest(driver=driver):
                game = harness.start_game_for_keys(self.addCleanup, self.xserver, audio=driver)
                game.keys("Return")

                def level_one(picture):
                    return (picture.rgb(*first.centre(1, first.entrance_row)) == GAME_PALETTE[first.colour]
                            and harness.clock_field(picture, 1).strip().isdigit())

                picture, before = game.wait_for(level_one, "level 1")
                started = (before + picture.taken_at) / 2
                path = first.solve()
                game.keys(*path[:-1])

                def at_exit(picture):
                    return not first.marker_findings(picture, first.columns, first.entrance_row)

                game.wait_for(at_exit, "the marker before the exit", timeout=5)

                def level_two(picture):
                    return picture.rgb(*harness.strip_box_inner_pixel(2)) == GAME_PALETTE[second.colour]

                # From the exit move's arrival on the screen to level 2.
                timing = harness.time_the_exit(game, first, path[-1], level_two)
                self.assertGreaterEqual(timing.longest, TUNE_SECONDS - 0.05, timing)
                self.assertLess(timing.shortest, TUNE_SECONDS + 0.6, timing)
                shown = harness.clock_field(timing.picture, 1)
                self.assertRegex(shown, r"^ *[0-9]+$", "level 1's box after the tune")
                self.assertLessEqual(abs(int(shown) - (timing.arrived - started)), 1.0)

                game.keys("Escape")  # abandons the game in level 2
                game.wait_for(harness.title_shown, "the title screen")
                game.keys("Escape")
                game.assert_exit(0, 3)


class NoDisplayTest(unittest.TestCase):
    def test_without_a_display_one_line_and_failure_at_once(self):
        # Given no display (DISPLAY and WAYLAND_DISPLAY unset, no video
        # driver chosen), then the program writes one line to stderr and
        # fails within a second; likewise with a runtime directory that
        # holds no Wayland socket, as in a remote login.
        empty_runtime = harness.make_scratch("zirk-e2e-runtime-")
        self.addCleanup(harness.remove_scratch, empty_runtime)
        workdir = harness.make_scratch("zirk-e2e-nodisplay-")
        self.addCleanup(harness.remove_scratch, workdir)
        for runtime in (None, empty_runtime):
            with self.subTest(runtime_dir=runtime):
                env = dict(os.environ)
                for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR",
                             "SDL_AUDIODRIVER"):
                    env.pop(name, None)
                env["SDL_AUDIODRIVER"] = "dummy"
                if runtime:
                    os.chmod(runtime, 0o700)
                    env["XDG_RUNTIME_DIR"] = runtime
                started = time.monotonic()
                try:
                    result = subprocess.run([harness.zirk_binary()], env=env, cwd=workdir, capture_output=True,
                                            stdin=subprocess.DEVNULL, timeout=5)
                except subprocess.TimeoutExpired:
                    self.fail("zirk without a display was still running after 5 s")
                took = time.monotonic() - started
                lines = result.stderr.decode("utf-8", errors="replace").splitlines()
                self.assertNotEqual(0, result.returncode)
                self.assertEqual(1, len(lines), f"stderr: {lines}")
                self.assertTrue(lines[0].strip(), "the line is empty")
                self.assertLess(took, 1.0)


if __name__ == "__main__":
    unittest.main()
