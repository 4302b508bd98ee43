# SPDX-License-Identifier: GPL-2.0-or-later
"""Replays between the hosts: a game recorded on the headless host plays in
the window through the same picture at every level's start to the same
tally picture and tally, at its pace with the same tones, and faster and
silent; a game played through the
window is kept and plays back on the headless host, and in the browser from
its link, to the same tally; a bad file for --play ends the program at once
with status 2 and one line."""
import os
import re
import subprocess
import sys
import time
import unittest

import harness

TOOL = os.environ.get("ZIRK_REPLAY_TOOL", "")
# The web build's site, where the browser's tests are built (not under the
# sanitizers).
WEB_SITE = os.environ.get("ZIRK_WEB_SITE", "")
TALLY_HEADING = " Gratuliere! Alle Labyrinthe geschafft! "
PICTURE_BYTES = 640 * 480 * 3
TWO_MS = 96  # samples


def tally_shown(picture):
    return not harness.text_mismatches(picture, 11, 21, TALLY_HEADING)


tally_shown.describe = lambda picture: repr(harness.read_text(picture, 11, 21, 40))


def tool(*arguments):
    result = subprocess.run([TOOL, *arguments], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout.splitlines()


def picture_differences(picture, path, skipped_cells=frozenset()):
    with open(path, "rb") as file:
        expected = file.read()
    differences = []
    for y in range(480):
        for x in range(640):
            if (y // 16 + 1, x // 8 + 1) in skipped_cells:
                continue
            at = (y * 640 + x) * 3
            if tuple(picture.rgb(x, y)) != tuple(expected[at:at + 3]):
                differences.append((x, y))
    return differences


def picture_bytes(picture):
    """The window's picture as 640 x 480 RGB bytes, red first."""
    image = picture.image
    x0, y0, width, height = picture.rect
    scale = width // 640
    if not (image.fast and width == 640 * scale and height == 480 * scale):
        return bytes(channel for row in picture.all_pixels() for pixel in row for channel in pixel)
    data = bytearray(PICTURE_BYTES)
    step = 4 * scale
    for y in range(480):
        start = image.offset + (y0 + y * scale + scale // 2) * image.bytes_per_line + (x0 + scale // 2) * 4
        row = image.data[start:start + 640 * step]
        at = y * 1920
        data[at:at + 1920:3] = row[2::step]
        data[at + 1:at + 1920:3] = row[1::step]
        data[at + 2:at + 1920:3] = row[0::step]
    return bytes(data)


def clock_blanked(picture, level):
    """The RGB picture with the level's running clock (row 29, four cells
    from column 10 n - 6) black: played back, it runs at the host's pace
    between the readings the replay holds."""
    data = bytearray(picture)
    x = (10 * level - 7) * 8
    for y in range(28 * 16, 29 * 16):
        data[(y * 640 + x) * 3:(y * 640 + x + 32) * 3] = bytes(32 * 3)
    return bytes(data)


def differing_pixels(picture, expected):
    return [(index % 640, index // 640) for index in range(640 * 480)
            if picture[index * 3:index * 3 + 3] != expected[index * 3:index * 3 + 3]]


def wait_for_stderr(game, pattern, timeout):
    """The first stderr line that matches, once the program has written it."""
    deadline = time.monotonic() + timeout
    while True:
        match = re.search(pattern, game.stderr_text(), re.MULTILINE)
        if match:
            return match
        if time.monotonic() > deadline:
            raise harness.HarnessError(f"no stderr line {pattern!r} within {timeout} s; "
                                       f"stderr: {game.stderr_text()!r}")
        time.sleep(0.05)


def read_schedule(path):
    """The replay tool's tone schedule: (divisor, units) for every tone and
    silence, divisor 0 for a silence."""
    with open(path, encoding="ascii") as file:
        return [tuple(int(field) for field in line.split()) for line in file]


def heard_against_schedule(sound, schedule):
    """The captured tones against the schedule's sounding entries: each
    tone's frequency within 5 % and its length within 2 ms. Two entries back
    to back (a level's last click and its tune's first note) may come as one
    run: split where the schedule says. The mismatches, in words."""
    wanted = [(harness.SPEAKER_CLOCK_HZ / divisor, harness.units_to_samples(units))
              for divisor, units in schedule if divisor != 0]
    heard = []
    for tone in sound.tones:
        at = len(heard)
        if (at + 1 < len(wanted) and abs(tone.length - wanted[at][1]) > TWO_MS
                and abs(tone.length - wanted[at][1] - wanted[at + 1][1]) <= TWO_MS):
            heard.extend(sound.split(tone, wanted[at][1]))
        else:
            heard.append(tone)
    problems = []
    if len(heard) != len(wanted):
        problems.append(f"{len(heard)} tones heard, {len(wanted)} in the schedule")
    for number, (tone, (hz, samples)) in enumerate(zip(heard, wanted), 1):
        if abs(tone.frequency / hz - 1) > 0.05 or abs(tone.length - samples) > TWO_MS:
            problems.append(f"tone {number}: {tone}, expected {samples / 48:.1f} ms of {hz:.1f} Hz")
    return problems


def tally_line(path):
    with open(path, encoding="ascii") as file:
        for line in file:
            if line.startswith("tally "):
                return line.split()[1:]
    return None


class ReplayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)
        cls.scratch = harness.make_scratch("zirk-e2e-replay-")
        cls.addClassCleanup(harness.remove_scratch, cls.scratch)

    def wait_for_levels(self, game, checkpoints):
        """Each level's first picture in turn, as the headless host showed
        it, but for the level's running clock."""
        for level in range(1, 9):
            expected = clock_blanked(checkpoints[(level - 1) * PICTURE_BYTES:level * PICTURE_BYTES], level)

            def shown(picture, level=level, expected=expected):
                return clock_blanked(picture_bytes(picture), level) == expected

            shown.describe = lambda picture, level=level, expected=expected: (
                f"{len(differing_pixels(clock_blanked(picture_bytes(picture), level), expected))} pixels differ")
            game.wait_for(shown, f"level {level}'s first picture", timeout=60)

    def test_headless_game_plays_in_the_window(self):
        # Given a game recorded on the headless host, with its pictures at
        # every level's start (each shown two seconds before the first move)
        # and at the tally
        replay = os.path.join(self.scratch, "headless.zrp")
        expected_picture = os.path.join(self.scratch, "headless.rgb")
        checkpoint_path = os.path.join(self.scratch, "checkpoints.rgb")
        schedule_path = os.path.join(self.scratch, "headless.tones")
        status, lines = tool("record", replay, expected_picture, checkpoint_path, "--tones", schedule_path)
        self.assertEqual(status, 0, lines)
        with open(checkpoint_path, "rb") as file:
            checkpoints = file.read()
        self.assertEqual(len(checkpoints), 9 * PICTURE_BYTES)
        schedule = read_schedule(schedule_path)
        self.assertIn((3977, 2), schedule, "the clicks in the schedule")
        recorded_tally = tally_line(replay)
        for speed in ("1", "8"):
            with self.subTest(speed=speed):
                # When the window plays it (at its pace, and eight times faster)
                arguments = ["--play", replay] + (["--speed", speed] if speed != "1" else [])
                game = harness.Game(self.xserver, arguments=arguments)
                self.addCleanup(game.cleanup)
                game.start()
                game.find_window()
                started = time.monotonic()
                if speed == "1":
                    # the window shows each level's first picture
                    self.wait_for_levels(game, checkpoints)
                picture, _ = game.wait_for(tally_shown, "the tally", timeout=120)
                took = time.monotonic() - started
                # Then the tally's picture is the headless host's, pixel for
                # pixel, and the replay says it checks
                differences = picture_differences(picture, expected_picture)
                self.assertEqual(differences[:10], [], f"{len(differences)} pixels differ")
                checked = wait_for_stderr(game, r"^zirk: replay (checked|does not check).*$", 20)
                self.assertEqual(checked.group(0),
                                 f"zirk: replay checked: the tally is {' '.join(recorded_tally)} "
                                 f"({sum(map(int, recorded_tally))} s)")
                # A player's keys do nothing at the tally but Esc, which ends it
                game.focus()
                game.keys("a", "Left", "Escape")
                self.assertEqual(game.wait_exit(20), 0, game.stderr_text())
                sound = game.sound()
                if speed == "1":
                    real_took = took
                    # with the game's sound: the headless host's tones, one
                    # by one
                    problems = heard_against_schedule(sound, schedule)
                    self.assertEqual(problems, [], "\n".join(problems[:20]))
                else:
                    self.assertLess(took, real_took)
                    # and faster, silent
                    self.assertEqual(sound.tones, [])
                # and the game played back is not kept again
                self.assertFalse(os.path.exists(os.path.join(game.scratch, "data", "zirk", "replays")))

    def test_window_game_is_kept_and_plays_on_the_headless_host(self):
        # Given a whole game played through the window
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        harness.play_first_game(game)
        window_tally, _ = game.wait_for(tally_shown, "the tally", timeout=20)
        # Then at the tally its replay is kept where the data files go
        kept = wait_for_stderr(game, r"^zirk: replay kept: (.*)$", 20).group(1)
        self.assertEqual(os.path.dirname(kept), os.path.join(game.scratch, "data", "zirk", "replays"))
        self.assertRegex(os.path.basename(kept), r"^zirk-\d{8}-\d{6}-\d+\.zrp$")
        shown_total = harness.read_text(window_tally, 13, 22, 38)
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen after the tally", timeout=20)
        game.keys("Escape")
        self.assertEqual(game.wait_exit(20), 0)
        recorded = tally_line(kept)
        self.assertIn(f"{sum(map(int, recorded)):5d}", shown_total)
        # When the headless host plays it, it reaches the same tally and checks
        status, lines = tool("play", kept, os.path.join(self.scratch, "window.rgb"))
        self.assertEqual(status, 0, lines)
        self.assertEqual(lines[0].split(), recorded)
        self.assertEqual(lines[-1], f"replay checked: the tally is {' '.join(recorded)} "
                                    f"({sum(map(int, recorded))} s)")
        differences = picture_differences(window_tally, os.path.join(self.scratch, "window.rgb"))
        self.assertEqual(differences[:10], [], f"{len(differences)} pixels differ")
        with self.subTest("in the browser"):
            if not WEB_SITE:
                self.skipTest("no web build here")
            self.play_in_the_browser(kept, recorded, picture_bytes(window_tally))

    def play_in_the_browser(self, kept, recorded, window_tally):
        """The kept game from its link in headless Chromium, eight times its
        pace: the page's tally checks and its picture is the window's."""
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
        import cdp
        import test_browser
        status, lines = tool("link", kept)
        self.assertEqual(status, 0, lines)
        server = test_browser.serve(WEB_SITE)
        self.addCleanup(server.shutdown)
        browser = cdp.Browser(width=1280, height=960)
        self.addCleanup(browser.close)
        browser.open_page()
        browser.viewport(1280, 960)
        page = test_browser.Page(browser)
        browser.navigate(f"http://127.0.0.1:{server.server_address[1]}/index.html#replay={lines[0]}&speed=8")
        line = "(document.getElementById('replay-line') || {}).textContent || ''"
        browser.wait_for_js(f"({line}).startsWith('replay ')", "the replay's line", 60)
        self.assertEqual(page.js(line), f"replay checked: the tally is {' '.join(recorded)} "
                                        f"({sum(map(int, recorded))} s)")
        page.wait_settled()
        differences = differing_pixels(page.picture(), window_tally)
        self.assertEqual(differences[:10], [], f"{len(differences)} pixels differ")

    def test_bad_files_end_with_status_2_and_one_line(self):
        replay = os.path.join(self.scratch, "good.zrp")
        status, lines = tool("record", replay, os.path.join(self.scratch, "good.rgb"))
        self.assertEqual(status, 0, lines)
        with open(replay, encoding="ascii") as file:
            good = file.read()
        key_lines = [line for line in good.splitlines() if line.startswith("key ")]
        bad = {
            "empty": "",
            "truncated": good[:len(good) // 2],
            "future": good.replace("ZIRK REPLAY 1", "ZIRK REPLAY 2", 1),
            "disorder": good.replace(key_lines[3] + "\n", "", 1).replace(key_lines[5] + "\n",
                                                                         key_lines[5] + "\n" + key_lines[3] + "\n"),
            "overflow": good.replace(key_lines[3], "key 1 99999999999999999999999 1b", 1),
            "nokey": good.replace(key_lines[3], key_lines[3].rsplit(" ", 1)[0] + " 00", 1),
            "binary": good[:200] + "\x00\xff\xfe" + good[200:],
        }
        cases = []
        for name, text in bad.items():
            path = os.path.join(self.scratch, name + ".zrp")
            with open(path, "w", encoding="latin-1") as file:
                file.write(text)
            cases.append((name, path))
        huge = os.path.join(self.scratch, "huge.zrp")
        with open(huge, "wb") as file:
            file.truncate(1 << 30)
        fifo = os.path.join(self.scratch, "fifo.zrp")
        os.mkfifo(fifo)
        cases += [("huge", huge), ("fifo", fifo), ("directory", self.scratch),
                  ("missing", os.path.join(self.scratch, "none.zrp"))]
        home = os.path.join(self.scratch, "home")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), DISPLAY=":9999")
        for name, path in cases:
            with self.subTest(name):
                result = subprocess.run([harness.zirk_binary(), "--play", path], capture_output=True, text=True,
                                        timeout=30, env=env, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertTrue(result.stderr.startswith(f"zirk: {path}: "), result.stderr)
        # and nothing was written anywhere
        self.assertFalse(os.path.exists(home))
        self.assertEqual(os.path.getsize(huge), 1 << 30)


if __name__ == "__main__":
    unittest.main()
