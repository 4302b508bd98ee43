# SPDX-License-Identifier: GPL-2.0-or-later
"""zirk.exe under wine at the edges of the Windows file system: folders with
umlauts and paths longer than 260 characters for the pages, the settings
and the kept games; folders it may not write into; two copies of the game
at once on the same settings file and replay folder. As on Linux: a clear
line naming the path, the game goes on, nothing already kept is lost."""
import os
import re
import shutil
import unittest

import harness
from test_replay import tally_shown
from test_zirk_exe import EXE, unwritable, wrapper_for

SETTINGS_BY_HAND = "# kept by hand\nmute_when_inactive = false\n"


def windows_name(path):
    """A path of this machine as zirk.exe names it: through the Z: drive."""
    return "Z:" + path.replace("/", "\\")


def alone_with_its_folders(add_cleanup, tree_name):
    """A scratch tree holding zirk.exe alone in bin (no pages beside it) and
    the wrapper that starts it; (tree, wrapper)."""
    tree = harness.make_scratch("zirk-wine-edges-")
    add_cleanup(harness.remove_scratch, tree)
    os.makedirs(os.path.join(tree, "bin"))
    os.makedirs(os.path.join(tree, "work"))
    shutil.copy2(EXE, os.path.join(tree, "bin", "zirk.exe"))
    return tree, wrapper_for(os.path.join(tree, "bin", "zirk.exe"), tree)


def start(add_cleanup, xserver, binary, tree, *arguments):
    # No settings or replay folder of the harness's choosing: each test names
    # its own.
    return harness.start_game_for_keys(add_cleanup, xserver, binary=binary, workdir=os.path.join(tree, "work"),
                                       extra_env={"XDG_CONFIG_HOME": "", "XDG_DATA_HOME": ""},
                                       arguments=arguments)


def wait_for_line(game, pattern, what):
    found = re.compile(pattern, re.M)
    return harness.wait_until(lambda: found.search(game.stderr_text()), what, timeout=30)


def wait_for_text(path, text, what):
    def holds():
        try:
            with open(path, encoding="utf-8") as file:
                return text in file.read()
        except FileNotFoundError:
            return False

    harness.wait_until(holds, what, timeout=30)


def play_whole_game(game):
    harness.play_first_game(game)
    game.wait_for(tally_shown, "the tally", timeout=20)


def leave(game, after_tally=False):
    """Esc from the title (after the tally, from it and then the title)
    ends the program with 0."""
    if after_tally:
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title after the tally", timeout=20)
    game.keys("Escape")
    game.assert_exit(0, 20)


class FolderEdgesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def test_pages_and_settings_in_folders_with_umlauts_and_beyond_260_characters(self):
        # Given the pages only in --data-dir, and the settings and the
        # replays named in a user's folder, with umlauts or with more than
        # 260 characters, when F1 and F2 are pressed and Ctrl+F8 mutes the
        # sound, then the help page shows and the settings file is written
        # there; the program ends with 0 and says nothing.
        deep = os.path.join(*[f"Ordner-mit-einem-recht-langen-Namen-{i}" for i in range(8)])
        cases = (("umlauts", "Spielstände", os.path.join("Jürgen Müller", "AppData")),
                 ("long", deep, os.path.join(deep, "Jürgen", "AppData")))
        help_first_line = harness.shipped_help_first_line()
        for name, pages_folder, user_folder in cases:
            with self.subTest(name):
                tree, wrapper = alone_with_its_folders(self.addCleanup, name)
                pages = os.path.join(tree, pages_folder)
                os.makedirs(pages)
                for page in ("hilfe.dat", "info.dat"):
                    shutil.copy2(os.path.join(os.path.dirname(EXE), page), pages)
                settings = os.path.join(tree, user_folder, "Roaming", "ZIRK", "zirk.conf")
                replays = os.path.join(tree, user_folder, "Local", "ZIRK", "replays")
                if name == "long":
                    self.assertGreater(len(windows_name(settings)), 260)
                game = start(self.addCleanup, self.xserver, wrapper, tree, f"--data-dir={windows_name(pages)}",
                             f"--config={windows_name(settings)}", f"--record-dir={windows_name(replays)}")
                def page_shown(picture):
                    return not harness.text_mismatches(picture, 1, 1, help_first_line)

                page_shown.describe = lambda picture: f"row 1 shows {harness.read_text(picture, 1, 1, 80)!r}"
                game.keys("F1")
                game.wait_for(page_shown, "the help page", timeout=20)
                game.keys("Escape")
                game.wait_for(harness.title_shown, "the title after the help page", timeout=20)
                game.keys("ctrl+F8")
                wait_for_text(settings, "mute = true", "the settings file")
                game.keys("Escape")
                game.assert_exit(0, 20)
                self.assertEqual("", game.stderr_text())

    def test_unwritable_settings_and_replay_folders_are_named_and_the_game_goes_on(self):
        # Given a settings file and a kept game in folders the program may
        # not write into, when Ctrl+F8 mutes the sound and a whole game is
        # played, then one line each names the folder, the game goes on to
        # its tally, and the file and the kept game are as they were.
        tree, wrapper = alone_with_its_folders(self.addCleanup, "unwritable")
        settings_folder = os.path.join(tree, "Roaming", "ZIRK")
        replays = os.path.join(tree, "Local", "ZIRK", "replays")
        os.makedirs(settings_folder)
        os.makedirs(replays)
        settings = os.path.join(settings_folder, "zirk.conf")
        with open(settings, "w", encoding="utf-8") as file:
            file.write(SETTINGS_BY_HAND)
        kept = os.path.join(replays, "zirk-20260101-120000-100.zrp")
        with open(kept, "w") as file:
            file.write("an earlier game\n")
        unwritable(self.addCleanup, settings_folder)
        unwritable(self.addCleanup, replays)
        game = start(self.addCleanup, self.xserver, wrapper, tree, f"--config={windows_name(settings)}",
                     f"--record-dir={windows_name(replays)}", f"--data-dir={windows_name(os.path.dirname(EXE))}")
        game.keys("ctrl+F8")
        line = wait_for_line(game, r"^zirk: settings not saved: .*$", "the settings' line").group(0)
        self.assertIn(windows_name(settings_folder), line)
        play_whole_game(game)
        line = wait_for_line(game, r"^zirk: replay not kept: .*$", "the replay's line").group(0)
        self.assertIn(windows_name(replays), line)
        leave(game, after_tally=True)
        self.assertEqual(2, len(game.stderr_text().splitlines()), game.stderr_text())
        with open(settings, encoding="utf-8") as file:
            self.assertEqual(SETTINGS_BY_HAND, file.read())
        self.assertEqual(["zirk-20260101-120000-100.zrp"], os.listdir(replays))

    def test_two_copies_at_once_keep_each_others_settings_and_games(self):
        # Given two copies of the game started on one settings file (with a
        # line kept by hand) and one replay folder (with a game kept
        # earlier), when the second switches to whole multiples and ends,
        # and the first, which read the file before that, mutes the sound
        # and plays a whole game, then the file holds both changes and the
        # hand's line, and the folder the earlier game unchanged beside the
        # new one; both end with 0. (Without a window manager wine gives
        # the keys back to the first window only once the second is gone.)
        tree, wrapper = alone_with_its_folders(self.addCleanup, "two")
        settings = os.path.join(tree, "Roaming", "ZIRK", "zirk.conf")
        replays = os.path.join(tree, "Local", "ZIRK", "replays")
        os.makedirs(os.path.dirname(settings))
        os.makedirs(replays)
        with open(settings, "w", encoding="utf-8") as file:
            file.write(SETTINGS_BY_HAND)
        earlier = os.path.join(replays, "zirk-20260101-120000-100.zrp")
        with open(earlier, "w") as file:
            file.write("an earlier game\n")
        arguments = (f"--config={windows_name(settings)}", f"--record-dir={windows_name(replays)}",
                     f"--data-dir={windows_name(os.path.dirname(EXE))}")
        first = start(self.addCleanup, self.xserver, wrapper, tree, *arguments)
        second = start(self.addCleanup, self.xserver, wrapper, tree, *arguments)
        second.keys("ctrl+F7")
        wait_for_text(settings, "integer_scale = true", "the second copy's change")
        leave(second)
        first.keys("ctrl+F8")
        wait_for_text(settings, "mute = true", "the first copy's change")
        play_whole_game(first)
        new = wait_for_line(first, r"^zirk: replay kept: (.*)$", "the kept game").group(1).strip()
        leave(first, after_tally=True)
        with open(settings, encoding="utf-8") as file:
            lines = file.read().splitlines()
        for line in ("mute = true", "integer_scale = true", *SETTINGS_BY_HAND.splitlines()):
            self.assertIn(line, lines)
        with open(earlier) as file:
            self.assertEqual("an earlier game\n", file.read())
        self.assertEqual({os.path.basename(earlier), new.rsplit("\\", 1)[1]}, set(os.listdir(replays)))
        for game in (first, second):
            self.assertNotIn("not saved", game.stderr_text())


if __name__ == "__main__":
    unittest.main()
