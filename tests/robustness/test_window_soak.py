# SPDX-License-Identifier: GPL-2.0-or-later
"""The soak in the real window: random keys through the X server into the
real binary for a while (ZIRK_WINDOW_SOAK_SECONDS, 20 s by default; 300 for
the five-minute form), then the program is left with Esc.

Keys come in bursts typed by xdotool: arrows most of all (held down at
times, so that the server's auto-repeat sends them), Enter, F1, F2, other
function keys, letters and digits. Esc is sent only when a screenshot shows
something other than the title screen, and no other until it has brought
the title back, so the program stays alive to the end: it leaves a page,
abandons a game or leaves the tally.

Checked: the program never ends on its own, its resident memory stays flat
(it grows by less than 1 MB from the end of the first game to the end of the
soak), it ends with status 0 on Esc at the title screen, and no process is
left on the X server after it.
"""
import collections
import os
import random
import time
import unittest

import harness
from harness import GAME_PALETTE

SOAK_SECONDS = float(os.environ.get("ZIRK_WINDOW_SOAK_SECONDS", "20"))
SEED = int(os.environ.get("ZIRK_WINDOW_SOAK_SEED", "20240601"))
ARROWS = ["Right", "Down", "Left", "Up"]
OTHER_KEYS = ["Return", "F1", "F2", "F3", "F10", "a", "z", "Q", "5", "space", "Tab", "Home", "End",
              "KP_4", "KP_6", "semicolon"]
GROWTH_LIMIT_KB = 1024


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise harness.HarnessError(f"no VmRSS for process {pid}")


def under_address_sanitizer(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return "libasan" in maps.read()


def processes_on_display(display, ignore):
    """Pids of processes whose environment names the display, but those in ignore."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in ignore:
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                names = environ.read().split(b"\0")
        except OSError:
            continue
        if f"DISPLAY={display}".encode() in names and harness.process_alive(int(entry)):
            found.append(int(entry))
    return found


class WindowSoakTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def test_random_keys_in_the_real_window(self):
        # Given the game in its window, when random keys come through the X
        # server for the soak's time,
        rng = random.Random(SEED)
        game = harness.start_game(self.addCleanup, self.xserver)
        pid = game.process.pid
        env = self.xserver.env()
        games_left = 0  # Esc typed with a game on the screen
        pages_left = 0
        reference = None  # VmRSS back on the title screen after the first game
        highest = 0
        recent = collections.deque(maxlen=12)  # what was typed last, for a failure

        def check_running():
            if not game.running():
                self.fail(f"zirk ended during the soak with status {game.process.poll()}, stderr "
                          f"{game.stderr_text().strip()!r}; typed last: {list(recent)}")

        end = time.monotonic() + SOAK_SECONDS
        while time.monotonic() < end:
            check_running()
            kind = rng.random()
            if kind < 0.1:
                # A held arrow: the X server's auto-repeat types it.
                arrow = rng.choice(ARROWS)
                game.ensure_focus()
                recent.append(f"held {arrow}")
                harness.run_tool(["xdotool", "keydown", arrow], env=env)
                time.sleep(rng.uniform(0.3, 1.0))
                harness.run_tool(["xdotool", "keyup", arrow], env=env)
            elif kind < 0.8:
                burst = [rng.choice(ARROWS) if rng.random() < 0.85 else rng.choice(OTHER_KEYS)
                         for _ in range(rng.randint(5, 40))]
                recent.append(" ".join(burst))
                game.keys(*burst, delay_ms=rng.choice([6, 15, 30]))
            else:
                # Esc only away from the title screen, where it would end the
                # program; no other key leads back to the title, so a picture
                # that is not the title stays so whatever keys are still to
                # be read.
                picture = game.screenshot()
                if harness.title_shown(picture):
                    recent.append("title: Return")
                    game.keys("Return")
                    continue
                in_game = picture.rgb(*harness.strip_box_outline_pixel(1)) == GAME_PALETTE[13]
                recent.append(f"{'game' if in_game else 'no game'}: Escape")
                game.keys("Escape")
                # Keys wait in the type-ahead queue while a level's tune
                # plays, so a second Esc now could reach the title screen
                # after the first: wait until the first has been taken. It
                # may also be lost (a full queue) or dropped (the key after
                # a tune), and the screen stays as it is.
                try:
                    game.wait_for(harness.title_shown, "the title screen after Esc", timeout=4)
                except harness.HarnessError:
                    recent.append("Esc lost")
                    continue
                if in_game:
                    games_left += 1
                    if reference is None:
                        reference = rss_kb(pid)
                else:
                    pages_left += 1
            check_running()
            if reference is not None:
                highest = max(highest, rss_kb(pid))

        # then the program is still running, its memory stayed flat, and
        # Esc on the title screen ends it with status 0, leaving nothing
        # behind on the display.
        check_running()
        for _ in range(5):
            if harness.title_shown(game.screenshot()):
                break
            game.keys("Escape")
            try:
                game.wait_for(harness.title_shown, "the title screen after Esc", timeout=4)
            except harness.HarnessError:
                recent.append("Esc lost")
        game.wait_for(harness.title_shown, "the title screen at the end of the soak", timeout=5)
        final = rss_kb(pid)
        sanitized = under_address_sanitizer(pid)
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(5), f"{game.last_doings()}; typed last: {list(recent)}")
        left = processes_on_display(self.xserver.display, {os.getpid(), self.xserver.xvfb.pid})
        self.assertEqual([], left, "processes left on the soak's X server")
        print(f"\nwindow soak: {SOAK_SECONDS:g} s, {games_left} games and {pages_left} pages left with Esc; "
              f"VmRSS after the first game {reference} kB, highest later {highest} kB, at the end {final} kB"
              + (" (address sanitizer: growth not checked)" if sanitized else ""))
        self.assertGreater(games_left, 0, "no game was played")
        # The address sanitizer holds freed memory back in its quarantine, so
        # its build grows by design.
        if not sanitized:
            self.assertLess(max(highest, final) - reference, GROWTH_LIMIT_KB,
                            "resident memory grew after the first game")

if __name__ == "__main__":
    unittest.main()
