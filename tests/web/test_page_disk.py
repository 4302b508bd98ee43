# SPDX-License-Identifier: GPL-2.0-or-later
"""The page's disk as its script reaches it, Module.FS: the calls it offers
answer as Emscripten's calls of the same names do, refuse a wrong argument
without touching the disk, and what they write is what the program reads.

The single-file page, opened straight from disk, in a headless Chromium.
"""
import argparse
import os
import sys
import unittest

import cdp

SITE = ""  # the built folder
PAGES = ""  # the page files the build put into the page

# Emscripten's error numbers (its C library's): no such file, is a
# directory, and the name's error object.
ENOENT, EISDIR = 44, 31

# Runs the body with FS bound and gives back {ok, value} (a value of
# undefined comes without it), or what it threw: [name, errno, message].
CALL = """(() => {
  const FS = Module.FS;
  try { return {ok: true, value: (() => { %s })()}; }
  catch (error) { return {thrown: [error.name, error.errno === undefined ? null : error.errno, String(error)]}; }
})()"""


class PageDiskTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = cdp.Browser(width=800, height=600)
        cls.addClassCleanup(cls.browser.close)
        cls.browser.open_page()

    def setUp(self):
        # Each test on a fresh page and a fresh disk.
        self.browser.navigate("file://" + os.path.join(SITE, "zirk.html"))
        self.browser.wait_for_js("typeof Module != 'undefined' && typeof Module.FS == 'object'", "the page's disk")

    def call(self, body):
        return self.browser.evaluate(CALL % body)

    def value(self, body):
        answer = self.call(body)
        self.assertIn("ok", answer, f"{body} threw {answer.get('thrown')}")
        return answer.get("value")

    def thrown(self, body):
        answer = self.call(body)
        self.assertNotIn("ok", answer, f"{body} answered {answer.get('value')}")
        return answer["thrown"]

    def test_stat_and_the_working_directory(self):
        with open(os.path.join(PAGES, "hilfe.dat"), "rb") as file:
            size = len(file.read())
        self.assertEqual(self.value("return FS.cwd()"), "/")
        # The page files lie in the working directory, where the program
        # looks for them.
        self.assertIn("hilfe.dat", self.value("return FS.readdir(FS.cwd())"))
        for path, is_file, is_dir, expected_size in (("/hilfe.dat", True, False, size), ("hilfe.dat", True, False, size),
                                                     ("/", False, True, None)):
            with self.subTest(path):
                facts = self.value(f"const s = FS.stat('{path}'); "
                                   "return [typeof s.mode, FS.isFile(s.mode), FS.isDir(s.mode), s.size]")
                self.assertEqual(facts[:3], ["number", is_file, is_dir])
                if expected_size is not None:
                    self.assertEqual(facts[3], expected_size)
        self.assertEqual(self.thrown("return FS.stat('/fehlt.dat')")[:2], ["ErrnoError", ENOENT])
        # A made directory and the file written into it.
        self.value("FS.mkdir('/ordner'); FS.writeFile('/ordner/a.dat', 'abc')")
        self.assertEqual(self.value("return [FS.isDir(FS.stat('/ordner').mode), FS.stat('/ordner/a.dat').size]"),
                         [True, 3])

    def test_write_file_takes_text_and_bytes_and_refuses_the_rest(self):
        # Text as UTF-8; bytes as they are, a view of part of a buffer too.
        for data, expected in (("'Grüße'", list("Grüße".encode())),
                               ("new Uint8Array([0, 26, 255])", [0, 26, 255]),
                               ("new Uint8Array([9, 1, 2, 3, 9]).subarray(1, 4)", [1, 2, 3])):
            with self.subTest(data):
                written = self.value(f"FS.writeFile('/neu.dat', {data}); return Array.from(FS.readFile('/neu.dat'))")
                self.assertEqual(written, expected)
                self.assertEqual(self.value("return FS.stat('/neu.dat').size"), len(expected))
        self.assertEqual(self.value("return FS.readFile('/neu.dat', {encoding: 'utf8'})"), "\x01\x02\x03")
        # Each refusal throws and leaves the disk as it was.
        before = self.value("return JSON.stringify([FS.readdir('/'), Array.from(FS.readFile('/hilfe.dat'))])")
        for body in ("FS.writeFile('/hilfe.dat', 12345)", "FS.writeFile('/hilfe.dat')",
                     "FS.writeFile('/hilfe.dat', {length: 3})", "FS.writeFile(undefined, 'x')",
                     "FS.writeFile(12, 'x')", "FS.writeFile('', 'x')", "FS.writeFile('/fehlt/a.dat', 'x')",
                     "FS.writeFile('/', 'x')", "FS.readFile('/hilfe.dat', {encoding: 'latin1'})",
                     "FS.readFile('/')", "FS.unlink('/')", "FS.rmdir('/hilfe.dat')", "FS.mkdir('/hilfe.dat')"):
            with self.subTest(body):
                self.thrown(body)
                self.assertEqual(self.value("return JSON.stringify([FS.readdir('/'), "
                                            "Array.from(FS.readFile('/hilfe.dat'))])"), before)
        self.assertEqual(self.thrown("FS.readFile('/')")[:2], ["ErrnoError", EISDIR])

    def test_the_program_reads_what_was_written(self):
        # An empty help page: the program opens and reads it through its
        # own file calls, and ends with the error of a file with no line.
        self.value("FS.writeFile('/hilfe.dat', new Uint8Array(0))")
        self.browser.wait_for_js("Module.zirk && Module.zirk.idlePolls >= 3", "the title picture")
        self.browser.key("F1", key_code=112)
        self.browser.wait_for_js("Module.zirk.ended", "the trap", 30)
        lines = ["Fehler mit Fehlernummer =  62  bei der Durchführung von ZIRK 1.0!",
                 "zirk: page hilfe.dat (hilfe.dat): is empty"]
        self.assertEqual(self.browser.evaluate("document.getElementById('report').textContent"), "\n".join(lines))


def main():
    global SITE, PAGES
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--pages", required=True)
    arguments, rest = parser.parse_known_args()
    SITE = os.path.abspath(arguments.site)
    PAGES = os.path.abspath(arguments.pages)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
