# SPDX-License-Identifier: GPL-2.0-or-later
"""The two text pages: shown from the working directory, closed with Esc, and
the error trap when a page file is missing."""
import os
import shutil
import unittest

import harness

HELP_LINES = ["ZIRK-Hilfe aus dem Arbeitsverzeichnis: Gr\x81\xe1e, \x84\x94\x81!",
              "Zweite Zeile, bis Spalte 80 aufgef\x81llt."]
TRAP_LINE = "Fehler mit Fehlernummer =  53  bei der Durchführung von ZIRK 1.0!"


def write_page(path, lines):
    with open(path, "wb") as page:
        page.write(b"".join(line.encode("latin-1") + b"\r\n" for line in lines))


def page_row(line):
    """A page line as its screen row shows it: cut or filled to 80 characters."""
    return line.encode("latin-1").decode("cp437")[:80].ljust(80)


def page_shown(lines):
    def shown(picture):
        return all(not harness.text_mismatches(picture, row, 1, page_row(line))
                   for row, line in enumerate(lines, start=1))

    shown.describe = lambda picture: repr(harness.read_text(picture, 1, 1, 80))
    return shown


class TextPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def test_help_page_from_the_working_directory(self):
        # Given hilfe.dat in the working directory, when F1 is pressed, then
        # its lines fill rows 1 and 2 and the row below stays blank; Esc
        # brings the title back. F1 and Esc typed ahead show the page and
        # close it again, and F1 reads the file afresh.
        workdir = harness.make_scratch("zirk-e2e-pages-")
        self.addCleanup(harness.remove_scratch, workdir)
        write_page(os.path.join(workdir, "hilfe.dat"), HELP_LINES)
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, workdir=workdir)

        game.keys("F1")
        picture, _ = game.wait_for(page_shown(HELP_LINES), "the help page")
        self.assertEqual(" " * 80, harness.read_text(picture, 3, 1, 80))
        game.keys("Escape")
        picture, _ = game.wait_for(harness.title_shown, "the title screen after the help page")
        self.assertEqual([], harness.title_stray_pixels(picture)[:10], "the page left pixels behind")

        changed = ["Neu geschrieben."]
        write_page(os.path.join(game.workdir, "hilfe.dat"), changed)
        game.keys("F1", "Escape", delay_ms=30)
        game.wait_for(harness.title_shown, "the title screen after F1 and Esc typed ahead")
        self.assertTrue(game.running(), "Esc typed ahead on the page ended the program")
        game.keys("F1")
        picture, _ = game.wait_for(page_shown(changed), "the rewritten help page")
        self.assertEqual(" " * 80, harness.read_text(picture, 2, 1, 80))
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen")
        game.keys("Escape")
        game.assert_exit(0, 3)

    def test_shipped_help_page_beside_the_binary(self):
        # Given no hilfe.dat in the working directory, then F1 shows the page
        # the build put into ../share/zirk beside bin/zirk.
        first = harness.shipped_help_first_line()
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        game.keys("F1")

        def shown(picture):
            return not harness.text_mismatches(picture, 1, 1, first)

        shown.describe = lambda picture: repr(harness.read_text(picture, 1, 1, 80))
        game.wait_for(shown, "the shipped help page")
        game.keys("Escape")
        game.wait_for(harness.title_shown, "the title screen")

    def test_missing_maker_page_ends_through_the_trap(self):
        # Given the binary alone in an empty tree (no info.dat in the working
        # directory, no ../share/zirk beside it), when F2 is pressed, then the
        # trap's line goes to stderr and the program fails.
        tree = harness.make_scratch("zirk-e2e-alone-")
        self.addCleanup(harness.remove_scratch, tree)
        os.makedirs(os.path.join(tree, "bin"))
        os.makedirs(os.path.join(tree, "work"))
        binary = os.path.join(tree, "bin", "zirk")
        shutil.copy2(harness.zirk_binary(), binary)
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, binary=binary,
                                           workdir=os.path.join(tree, "work"))
        game.keys("F2")
        game.assert_exit(1, 5)
        self.assertIn(TRAP_LINE, game.stderr_text().splitlines())


if __name__ == "__main__":
    unittest.main()
