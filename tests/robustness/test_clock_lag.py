# SPDX-License-Identifier: GPL-2.0-or-later
"""The level's clock on a slow present: the renderer path in 4K full screen,
where handing a picture over takes about 20 ms, longer than the host's lead
before a turnover. For a minute of a level, every change of the clock must
be handed over within 5 ms of the time of day's tick that turned it, and no
shown value may be skipped.

The game traces its picture changes on stderr (ZIRK_PACING_TRACE=1, a test
build's trace): whether a key brought each, the time of day then in
hundredths, and how far into that hundredth it was handed over."""
import re
import time
import unittest

import harness

SECONDS = 60
TRACE = re.compile(r"^zirk-pacing: change (\d) (\d+) (\d+)$", re.MULTILINE)


def clock_changes(game):
    """(time of day in hundredths, microseconds into it) of each change no key brought."""
    return [(int(tod), int(into)) for keyed, tod, into in TRACE.findall(game.stderr_text()) if keyed == "0"]


class ClockLagTest(unittest.TestCase):
    def test_every_turnover_is_handed_over_at_once_on_a_slow_present(self):
        xserver = harness.XServer(width=3840, height=2160, window_manager=True)
        self.addCleanup(xserver.stop)
        xserver.start()
        game = harness.Game(xserver, audio="dummy", arguments=["--fullscreen"],
                            extra_env={"ZIRK_PRESENTATION": "renderer", "ZIRK_PACING_TRACE": "1"})
        self.addCleanup(game.cleanup)
        game.start()
        game.find_window(timeout=30)
        game.wait_for(harness.title_shown, "the title screen", timeout=30)
        game.focus()
        game.keys("Return")
        # The level's clock runs; two changes let the host learn its period.
        skip = 3
        wanted = skip + SECONDS
        deadline = time.monotonic() + SECONDS + 60
        while len(clock_changes(game)) < wanted:
            self.assertTrue(game.running(), f"zirk ended: {game.stderr_text()[-2000:]!r}")
            self.assertLess(time.monotonic(), deadline,
                            f"only {len(clock_changes(game))} clock changes came within {SECONDS + 60} s")
            time.sleep(0.2)
        changes = clock_changes(game)[skip:wanted]
        # Turnovers come 100 hundredths apart; the game's single-precision
        # clock may put one a hundredth later.
        base = min(tod - 100 * k for k, (tod, _) in enumerate(changes))
        late = [(k, tod, into) for k, (tod, into) in enumerate(changes)
                if tod - base - 100 * k not in (0, 1) or into > 5000]
        self.assertEqual([], late, f"changes not handed over within 5 ms of their turnover "
                                   f"(index, hundredths, micros into it); all: {changes}")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen again", timeout=30)
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(30), game.stderr_text()[-2000:])


if __name__ == "__main__":
    unittest.main()
