# SPDX-License-Identifier: GPL-2.0-or-later
"""zirk.exe under wine on a private X server: the title and a whole first
game as the native program's tests check them (their classes, run here
against zirk.exe), and what is the Windows program's own: the pages beside
zirk.exe, the trap when one is missing, the close button, the settings and
screenshots in the user's Windows folders inside the wine prefix, --help and
--version."""
import os
import re
import shutil
import subprocess
import unittest

import harness
import test_title
# The native checks, on zirk.exe: a whole first game by keys with its
# checkpoints and its tone schedule.
from test_game import WholeGameTest  # noqa: F401

TRAP_LINE = "Fehler mit Fehlernummer =  53  bei der Durchführung von ZIRK 1.0!"
# The program the wrapper starts: unpacked from the zip, or as built.
EXE = os.environ.get("ZIRK_EXE") or os.environ.get("ZIRK_BUILT_EXE", "")


def unix_path(windows_path):
    """Where a path zirk.exe names lies on this machine: C: is the wine
    prefix's drive_c, Z: the root."""
    drive, rest = windows_path[0].upper(), windows_path[2:].replace("\\", "/")
    if drive == "Z":
        return rest
    if drive == "C":
        return os.path.join(os.environ["WINEPREFIX"], "drive_c") + rest
    raise AssertionError(f"{windows_path!r} is on no drive wine maps here")


def run_exe(*arguments):
    env = dict(os.environ, XDG_CONFIG_HOME="", XDG_DATA_HOME="")
    return subprocess.run([harness.zirk_binary(), *arguments], capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL, env=env)


class TitleTest(test_title.TitleScreenTest):
    """The title's keys as natively, and its picture; not the native
    window's size. The run's one wineserver keeps the monitor of the display
    its first program saw: scripts/windows starts that one without a
    display, on wine's null screen of 1024 x 768, whose usable area holds
    the picture once. On an X server whose size the server saw first,
    zirk.exe opens at three times the picture here as natively."""

    test_title_at_start = None  # in its place:

    def test_title_picture_as_natively(self):
        game = harness.start_game(self.addCleanup, self.xserver)
        picture = game.screenshot()
        self.assertEqual([], harness.title_mismatches(picture))
        stray = harness.title_stray_pixels(picture)
        self.assertEqual([], stray[:20], f"{len(stray)} pixels are neither the white background nor text")


def unwritable(add_cleanup, folder):
    """Makes folder unwritable for this run; the cleanup gives it back. Root
    writes into any folder whatever its mode: it is made immutable."""
    if os.geteuid() == 0:
        harness.run_tool(["chattr", "+i", folder])
        add_cleanup(harness.run_tool, ["chattr", "-i", folder])
    else:
        os.chmod(folder, 0o555)
        add_cleanup(os.chmod, folder, 0o755)


def wrapper_for(exe, folder):
    """A script that starts this copy of zirk.exe under wine, as the
    harness's own wrapper starts the built one."""
    with open(harness.zirk_binary()) as original:
        text = original.read()
    script = os.path.join(folder, "zirk")
    with open(script, "w") as out:
        out.write(re.sub(r'"\$\{ZIRK_EXE:-[^"]*"', f'"{exe}"', text))
    os.chmod(script, 0o755)
    return script


class CommandLineTest(unittest.TestCase):
    def test_help_and_version_on_the_standard_streams(self):
        # Given a window program started from a shell, then --help and
        # --version still write their text to stdout and end with 0; a bad
        # option writes its complaint to stderr and ends with 2.
        helped = run_exe("--help")
        self.assertEqual(0, helped.returncode, helped.stderr)
        self.assertTrue(helped.stdout.startswith(b"Usage: zirk [OPTION]...\r\n")
                        or helped.stdout.startswith(b"Usage: zirk [OPTION]...\n"), helped.stdout[:80])
        self.assertIn(b"--data-dir=DIR", helped.stdout)
        version = run_exe("--version")
        self.assertEqual(0, version.returncode, version.stderr)
        lines = version.stdout.decode().splitlines()
        self.assertRegex(lines[0], r"^zirk \d+\.\d+\.\d+$")
        self.assertRegex(lines[1], r"^Windows x86_64 \d+\.\d+\.\d+$")
        bad = run_exe("--no-such-option")
        self.assertEqual(2, bad.returncode)
        self.assertIn(b"unrecognized option '--no-such-option'", bad.stderr)


class WindowsProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def test_pages_beside_the_exe_and_the_close_button(self):
        # Given the pages beside zirk.exe only (the zip's layout), when F1
        # and then F2 are pressed, then each page shows; the close button
        # ends the program with 0.
        help_first_line = harness.shipped_help_first_line()
        with open(os.path.join(os.path.dirname(EXE), "info.dat"), "rb") as page:
            info_first_line = page.read().split(b"\r", 1)[0].decode("cp437")[:80].ljust(80)
        game = harness.start_game(self.addCleanup, self.xserver)
        for key, first_line in (("F1", help_first_line), ("F2", info_first_line)):
            def page(picture, first_line=first_line):
                return not harness.text_mismatches(picture, 1, 1, first_line)

            page.describe = lambda picture: f"row 1 shows {harness.read_text(picture, 1, 1, 80)!r}"
            game.keys(key)
            game.wait_for(page, f"the page of {key}", timeout=20)
            game.keys("Escape")
            game.wait_for(harness.title_shown, f"the title after the page of {key}", timeout=20)
        game.close_window()
        game.assert_exit(0, 20)

    def test_missing_page_ends_through_the_trap(self):
        # Given zirk.exe alone in a folder, started in an empty one, when F2
        # is pressed, then the trap's line reaches stderr and the status is 1.
        tree = harness.make_scratch("zirk-wine-alone-")
        self.addCleanup(harness.remove_scratch, tree)
        os.makedirs(os.path.join(tree, "bin"))
        os.makedirs(os.path.join(tree, "work"))
        exe = os.path.join(tree, "bin", "zirk.exe")
        shutil.copy2(EXE, exe)
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, binary=wrapper_for(exe, tree),
                                           workdir=os.path.join(tree, "work"))
        game.keys("F2")
        game.assert_exit(1, 20)
        self.assertIn(TRAP_LINE, game.stderr_text().splitlines())

    def test_settings_and_screenshot_in_the_users_folders(self):
        # Given no settings file, when Ctrl+F8 mutes the sound, then the
        # settings are written to %APPDATA%\ZIRK\zirk.conf; Ctrl+F5 puts a
        # PNG into the Pictures folder's ZIRK\ and names it on stderr.
        printed = run_exe("--print-config-path")
        self.assertEqual(0, printed.returncode, printed.stderr)
        settings_name = printed.stdout.decode().strip()
        self.assertRegex(settings_name, r"^C:\\users\\[^\\]+\\AppData\\Roaming\\ZIRK\\zirk\.conf$")
        settings = unix_path(settings_name)
        if os.path.exists(settings):
            os.remove(settings)
        game = harness.start_game(self.addCleanup, self.xserver,
                                  extra_env={"XDG_CONFIG_HOME": "", "XDG_DATA_HOME": ""})
        game.keys("ctrl+F8")
        harness.wait_until(lambda: os.path.exists(settings), "the settings file", timeout=30)
        with open(settings, encoding="utf-8") as text:
            self.assertIn("mute = true", text.read())
        saved = re.compile(r"^zirk: screenshot saved as (.*)$", re.M)
        game.keys("ctrl+F5")
        harness.wait_until(lambda: saved.search(game.stderr_text()), "the screenshot's line", timeout=30)
        shot_name = saved.search(game.stderr_text()).group(1).strip()
        self.assertRegex(shot_name, r"^C:\\users\\[^\\]+\\Pictures\\ZIRK\\zirk-\d{8}-\d{6}\.png$")
        shot = unix_path(shot_name)
        self.addCleanup(lambda: os.path.exists(shot) and os.remove(shot))
        with open(shot, "rb") as png:
            first_shot = png.read()
        self.assertEqual(b"\x89PNG\r\n\x1a\n", first_shot[:8])
        # When the folder may no longer be written into, then Ctrl+F5 says
        # so in one line naming it, the shot already there stays, and the
        # game goes on.
        unwritable(self.addCleanup, os.path.dirname(shot))
        game.keys("ctrl+F5")
        refused = re.compile(r"^zirk: screenshot not saved: (.*)$", re.M)
        harness.wait_until(lambda: refused.search(game.stderr_text()), "the refusal's line", timeout=30)
        self.assertIn(os.path.dirname(shot_name) + "\\", refused.search(game.stderr_text()).group(1))
        with open(shot, "rb") as png:
            self.assertEqual(first_shot, png.read())
        game.keys("Return")
        game.wait_for(lambda p: harness.clock_field(p, 1).strip().isdigit(), "level 1", timeout=20)
        # The mute is not left behind for the next run.
        os.remove(settings)
        game.close_window()
        game.assert_exit(0, 20)


if __name__ == "__main__":
    unittest.main()
