# SPDX-License-Identifier: GPL-2.0-or-later
"""The desktop host's own chores: the window's class and icon, the
screenshot and mute keys, and the settings that stick between runs."""
import os
import re
import struct
import time
import unittest
import zlib

import harness
from harness import HarnessError

ENTRY_ID = "io.github.zirk.Zirk"
DESKTOP_ENTRY = os.path.join(harness.SOURCE_DIR, "data", ENTRY_ID + ".desktop")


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


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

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
        self.assertEqual(0, game.wait_exit(5))

    def test_settings_refused_whole_then_written_once_changed_and_read_back(self):
        # Given a settings file with a key the game does not write, then the
        # run warns once and leaves it as it is; when Ctrl+F8 and a resize
        # change settings, then the file is rewritten with them, and the next
        # run opens at the size it was left at.
        config = harness.make_scratch("zirk-e2e-config-")
        self.addCleanup(harness.remove_scratch, config)
        path = os.path.join(config, "zirk", "zirk.conf")
        os.makedirs(os.path.dirname(path))
        hostile = "fullscreen = false\ncolour = blue\n"
        with open(path, "w") as settings:
            settings.write(hostile)
        env = {"XDG_CONFIG_HOME": config}

        game = harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env=env)
        warnings = [line for line in game.stderr_text().splitlines() if "settings" in line]
        self.assertEqual(1, len(warnings), warnings)
        self.assertIn(path, warnings[0])
        time.sleep(1.5)
        with open(path) as settings:
            self.assertEqual(hostile, settings.read())

        game.keys("ctrl+F8")
        harness.run_tool(["xdotool", "windowsize", str(game.window), "800", "600"], env=self.xserver.env())
        wait_until(lambda: game.geometry()[2:] == (800, 600), "the window at 800 x 600")

        def written():
            with open(path) as settings:
                text = settings.read()
            return text if "mute = true" in text and "window_size = 800x600" in text else None

        text = wait_until(written, "the changed settings in the file")
        self.assertTrue(text.startswith("#"), text)
        game.keys("Escape")
        self.assertEqual(0, game.wait_exit(5))
        self.assertEqual([], [name for name in os.listdir(os.path.dirname(path)) if name != "zirk.conf"])

        again = harness.start_game_for_keys(self.addCleanup, self.xserver, extra_env=env)
        wait_until(lambda: again.geometry()[2:] == (800, 600), "the next run's window at 800 x 600")
        self.assertNotIn("settings", again.stderr_text())
        printed = harness.run_tool([harness.zirk_binary(), "--print-config-path"],
                                   env=dict(self.xserver.env(), **env))
        self.assertEqual(path + "\n", printed.stdout)


if __name__ == "__main__":
    unittest.main()
