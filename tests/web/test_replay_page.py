# SPDX-License-Identifier: GPL-2.0-or-later
"""Replays in the page, in each engine, against the headless host.

A game recorded on the headless host plays in the page from its link (at
eight times its pace) through the headless host's pictures at every level's
start and the tally, to a checked tally, the game's tones and silences
begun as there; a game the page plays by keys, or
by touch, is kept in its storage, its link shown by "Teilen" (and, in
Chromium, put on a granted clipboard) plays on the headless host to a
checked tally and the page's tally picture, and in the desktop program to
the same checked tally; bad links and dropped files show
their line and the title, and write nothing; a dropped file plays, and Esc
ends it at the title.
"""
import argparse
import base64
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest
import zlib

import bidi
import cdp
import test_browser
from test_browser import quick_mismatch_count

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

REPLAY_TOOL = ""
LINK_TOOL = ""
ZIRK = ""  # the desktop program, where this build has one
WORK = ""  # the headless host's recording and its tally picture

LINE = "(document.getElementById('replay-line') || {}).textContent || ''"
STORED = "localStorage.getItem('zirk.replay')"


PICTURE_BYTES = 640 * 480 * 3


def clock_field(level):
    """A level's running clock (row 29, four cells from column 10 n - 6) as
    [x, y, width, height]: while a game plays back it runs at the host's
    pace between the readings the replay holds."""
    return [(10 * level - 7) * 8, 28 * 16, 32, 16]


# What each of the replay tool's nine checkpoint pictures leaves out.
CHECKPOINT_MASKS = [[clock_field(level)] for level in range(1, 9)] + [[]]


def blanked(picture, rects):
    """The RGB picture with the rectangles' pixels black."""
    data = bytearray(picture)
    for x, y0, width, height in rects:
        for y in range(y0, y0 + height):
            data[(y * 640 + x) * 3:(y * 640 + x + width) * 3] = bytes(width * 3)
    return bytes(data)


# Watches every picture the page shows for the checkpoints in turn (each
# found by the CRC-32 of its masked picture, as zlib computes it) and keeps
# each one found, masked, for the test to compare pixel by pixel.
CHECKPOINT_WATCH = """window.zirkCheckpoints = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  const state = {expected: %s, masks: %s, found: [], index: 0};
  const masked = (data, rects) => {
    const rgb = new Uint8Array(640 * 480 * 3);
    for (let i = 0, j = 0; i < data.length; i += 4, j += 3) {
      rgb[j] = data[i]; rgb[j + 1] = data[i + 1]; rgb[j + 2] = data[i + 2];
    }
    for (const [x, y0, width, height] of rects)
      for (let y = y0; y < y0 + height; ++y) rgb.fill(0, (y * 640 + x) * 3, (y * 640 + x + width) * 3);
    return rgb;
  };
  const crc = (bytes) => {
    let c = -1;
    for (let i = 0; i < bytes.length; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  };
  state.look = () => {
    if (state.index >= state.expected.length) return;
    const rgb = masked(Module.zirk.pictureContext.getImageData(0, 0, 640, 480).data, state.masks[state.index]);
    if (crc(rgb) == state.expected[state.index]) {
      state.found.push(rgb);
      ++state.index;
    }
  };
  state.base64 = (index) => {
    const rgb = state.found[index];
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const picture = zirkProbe.picture;
  zirkProbe.picture = function() { picture.call(this); state.look(); };
  return state;
})();"""


def add_preload(browser, source):
    """Runs the source in every new document after the probe; the function
    returned takes it away again."""
    if browser.__class__.__module__ == "bidi":
        script = browser.send("script.addPreloadScript", {"functionDeclaration": "() => {\n" + source + "\n}"})
        return lambda: browser.send("script.removePreloadScript", {"script": script["script"]})
    script = browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})
    return lambda: browser.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})


def differing_pixels(picture, expected):
    return [(index % 640, index // 640) for index in range(640 * 480)
            if picture[index * 3:index * 3 + 3] != expected[index * 3:index * 3 + 3]]


def read_schedule(path):
    """The replay tool's tone schedule: [divisor, units] for every tone and
    silence, divisor 0 for a silence."""
    with open(path, encoding="ascii") as file:
        return [[int(field) for field in line.split()] for line in file]


def tally_of(text):
    """The replay text's eight level times, as words."""
    return next(line.split()[1:] for line in text.splitlines() if line.startswith("tally "))


def checked_line(times):
    return f"replay checked: the tally is {' '.join(times)} ({sum(map(int, times))} s)"


class DesktopPlay:
    """The desktop program playing a replay file eight times its pace,
    silent, in a private X server (there a signal ends its wait at the tally
    at once; on SDL's window-less dummy driver only a few seconds later),
    keeping nothing. Begun before the rest of a test's checks, so that it
    plays while they run."""

    def __init__(self, test, path):
        self.xserver = harness.XServer()
        test.addCleanup(self.xserver.stop)
        self.xserver.start()
        self.game = harness.Game(self.xserver, binary=ZIRK, audio="dummy",
                                 arguments=["--play", path, "--speed", "8", "--no-record"])
        self.game.extra_env = {"HOME": os.path.join(self.game.scratch, "home")}
        test.addCleanup(self.game.cleanup)
        self.game.start()

    def assert_checked(self, test, times):
        """The program says that the replay checks, with the recorded
        tally, and ends on SIGINT with its status for it."""
        game = self.game

        def line():
            return next((text for text in game.stderr_text().splitlines() if text.startswith("zirk: replay ")), None)

        # The program may end before its line, at a fault: then the wait
        # ends too.
        harness.wait_until(lambda: line() or not game.running(), "the desktop program's replay line", 60)
        test.assertEqual(line(), "zirk: " + checked_line(times), game.last_doings())
        game.process.send_signal(signal.SIGINT)
        game.assert_exit(130, timeout=20)


def link_of(text_path):
    return subprocess.run([LINK_TOOL, "to-link", text_path], check=True, capture_output=True, text=True,
                          timeout=60).stdout.strip()


def bytes_of(link):
    return base64.urlsafe_b64decode(link + "=" * (-len(link) % 4))


def link_from(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def dropped(name, text, size=None):
    """A drop of a file on the page; size: a file of so many zero bytes instead."""
    content = f"new Uint8Array({size})" if size is not None else json.dumps(text)
    return f"""(() => {{ const transfer = new DataTransfer();
        transfer.items.add(new File([{content}], {json.dumps(name)}));
        window.dispatchEvent(new DragEvent('drop', {{dataTransfer: transfer, cancelable: true}})); }})()"""


# What an engine says of an evaluation asked while the page goes from one
# document to the next.
BETWEEN_DOCUMENTS = re.compile(r"navigated or closed|context was destroyed|Cannot find (default )?execution context|"
                               r"no such frame|discarded|destroyed before")


def wait_across_navigation(browser, expression, what, timeout):
    """Waits for expression through a navigation the page makes itself: in
    the moment between the old document and the new one, an evaluation
    has no document and is asked again."""
    def holds():
        try:
            return browser.evaluate(expression)
        except cdp.BrowserError as error:
            if BETWEEN_DOCUMENTS.search(str(error)):
                return False
            raise
    return browser.wait_until(holds, what, timeout)


class EveryEngine:
    engine = None

    @classmethod
    def setUpClass(cls):
        test_browser.open_in_engine(cls)
        with open(os.path.join(WORK, "game.zrp")) as file:
            cls.text = file.read()
        with open(os.path.join(WORK, "checkpoints.rgb"), "rb") as file:
            pictures = file.read()
        cls.checkpoints = [blanked(pictures[at:at + PICTURE_BYTES], masks)
                           for at, masks in zip(range(0, len(pictures), PICTURE_BYTES), CHECKPOINT_MASKS)]
        cls.link = link_of(os.path.join(WORK, "game.zrp"))

    def open(self, fragment=""):
        # A new document, not a move within the one shown.
        self.browser.navigate("about:blank")
        self.browser.navigate(self.url + fragment)
        self.page.wait_for_title()

    def wait_line(self, start, timeout=20.0):
        self.browser.wait_for_js(f"({LINE}).startsWith({json.dumps(start)})", f"the line {start!r}", timeout)
        return self.page.js(LINE)

    def assert_title(self, what):
        self.page.wait_settled()
        self.assertEqual(quick_mismatch_count(self.page.picture(), self.reference["segments"][0]["rgb"], []), 0,
                         f"the title after {what}")

    def assert_beside_picture(self, ids):
        """Each shown element of ids lies inside the window and clear of the picture."""
        rects = self.page.js("(() => { const box = (e) => { const r = e.getBoundingClientRect(); "
                             "return [r.left, r.top, r.right, r.bottom]; }; return [box(document.getElementById("
                             "'screen'))].concat(" + json.dumps(ids) + ".map((id) => document.getElementById(id))"
                             ".filter((e) => !e.hidden).map(box)); })()")
        picture, shown = rects[0], rects[1:]
        self.assertEqual(len(shown), len(ids), "all of them shown")
        for name, (left, top, right, bottom) in zip(ids, shown):
            with self.subTest(name):
                self.assertGreater(right - left, 0)
                self.assertTrue(0 <= left and right <= 1280 and 0 <= top and bottom <= 960, (name, rects))
                self.assertTrue(right <= picture[0] or left >= picture[2] or bottom <= picture[1] or
                                top >= picture[3], (name, rects))

    def test_1_headless_game_plays_from_its_link(self):
        self.assertLessEqual(len(self.link), 2000)
        self.assertEqual(len(self.checkpoints), 9)
        watch = CHECKPOINT_WATCH % (json.dumps([zlib.crc32(picture) for picture in self.checkpoints]),
                                    json.dumps(CHECKPOINT_MASKS))
        self.addCleanup(add_preload(self.browser, watch))
        self.open(f"#replay={self.link}&speed=8")
        # Every level's first picture and the tally's, in turn, as the
        # headless host showed them.
        try:
            self.browser.wait_for_js("zirkCheckpoints.index == 9", "the nine checkpoints", 60)
        except cdp.BrowserError as error:
            index = self.page.js("zirkCheckpoints.index")
            shown = blanked(self.page.picture(), CHECKPOINT_MASKS[index])
            wrong = differing_pixels(shown, self.checkpoints[index])
            raise AssertionError(f"checkpoint {index + 1} not shown ({error}); the page shows {len(wrong)} "
                                 f"pixels other than it, first {wrong[:5]}") from None
        for index, expected in enumerate(self.checkpoints):
            with self.subTest(checkpoint=index + 1):
                found = base64.b64decode(self.page.js(f"zirkCheckpoints.base64({index})"))
                self.assertEqual(differing_pixels(found, expected)[:5], [])
        line = self.wait_line("replay checked", timeout=60)
        played_tones = os.path.join(WORK, "played.tones")
        tally = subprocess.run([REPLAY_TOOL, "play", os.path.join(WORK, "game.zrp"), os.path.join(WORK, "p.rgb"),
                                "--tones", played_tones],
                               check=True, capture_output=True, text=True, timeout=120).stdout.splitlines()
        self.assertIn(line, tally)
        # Every tone and silence the game began, in order, as the headless
        # host's recording and its playback began them, though the page
        # plays it silent.
        schedule = read_schedule(os.path.join(WORK, "game.tones"))
        self.assertIn([3977, 2], schedule, "the clicks in the schedule")
        self.assertEqual(read_schedule(played_tones), schedule)
        tones = json.loads(self.page.js("JSON.stringify(zirkProbe.tones.map(t => [t.divisor, t.units]))"))
        self.assertEqual(tones, schedule)
        # The tally waits for Esc, as any game's does; then the title.
        self.page.press("Escape")
        self.assert_title("the replay's tally")
        self.assertIsNone(self.page.js(STORED), "a game played back is not kept")

    def test_2_game_played_by_keys_plays_on_the_headless_host(self):
        self.open()
        segments = self.reference["segments"]
        last = next(i for i, segment in enumerate(segments) if segment["what"] == "tally")
        wrong = test_browser.play_script(self.page, {"segments": segments[:last + 1],
                                                     "masks": self.reference["masks"]}, self.page.press)
        self.assertEqual(wrong, [])
        link = self.page.js(STORED)
        self.assertTrue(link, "the finished game kept in the page's storage")
        text = subprocess.run([LINK_TOOL, "to-text", link], check=True, capture_output=True, text=True,
                              timeout=60).stdout
        path = os.path.join(WORK, f"page-{self.engine.__name__}.zrp")
        with open(path, "w") as file:
            file.write(text)
        desktop = DesktopPlay(self, path) if ZIRK else None
        self.assertFalse(self.page.js("document.getElementById('share').hidden"))
        address = self.url + "#replay=" + link
        # A test browser's focused page may write to the clipboard unasked:
        # the link is shown to copy where the write is refused or never
        # settles.
        for what, write in [("refused", "Promise.reject(new DOMException('refused', 'NotAllowedError'))"),
                            ("never settles", "new Promise(() => {})")]:
            with self.subTest(what):
                self.page.js("(() => { document.getElementById('share-link').hidden = true; "
                             "Object.defineProperty(navigator.clipboard, 'writeText', "
                             f"{{configurable: true, value: () => {write}}}); }})()")
                self.share()
                self.browser.wait_for_js("!document.getElementById('share-link').hidden", "the link shown")
                self.assertEqual(self.page.js("document.getElementById('share-link').value"), address)
        self.page.js("delete navigator.clipboard.writeText")
        self.page.js("Module.zirk.replayLine('replay not kept in this browser: SecurityError')")
        self.assert_beside_picture(["replay-line", "share", "share-link"])
        played = subprocess.run([REPLAY_TOOL, "play", path, os.path.join(WORK, "q.rgb")], capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(played.returncode, 0, played.stdout + played.stderr)
        self.assertEqual(played.stdout.splitlines()[-1], checked_line(tally_of(text)), played.stdout)
        # A new game hides the button.
        self.page.press("Escape")
        self.page.press("Enter")
        self.browser.wait_for_js("document.getElementById('share').hidden", "the button hidden in a new game")
        with self.subTest("on the desktop"):
            if desktop is None:
                self.skipTest("no desktop program in this build")
            desktop.assert_checked(self, tally_of(text))

    def share(self):
        self.page.js("document.getElementById('share').click()")

    def test_3_bad_links_show_their_line_and_the_title(self):
        data = bytes_of(self.link)
        cases = [
            ("empty", ""),
            ("truncated", self.link[:len(self.link) // 2]),
            ("future version", link_from(bytes([2]) + data[1:])),
            ("no link characters", "%21%21%21"),
            ("a byte too many", link_from(data + b"\0")),
        ]
        for what, fragment in cases:
            with self.subTest(what):
                self.page.js("localStorage.clear()")
                self.open(f"#replay={fragment}")
                self.wait_line("replay link not played: ")
                self.assert_beside_picture(["replay-line"])
                self.assert_title(what)
                self.assertIsNone(self.page.js(STORED))

    def test_4_bad_dropped_files_show_their_line(self):
        keys = [line for line in self.text.splitlines() if line.startswith("key ")]
        swapped = self.text.replace(keys[1] + "\n", "").replace(keys[0] + "\n", keys[1] + "\n" + keys[0] + "\n", 1)
        cases = [
            ("empty", "", None),
            ("no replay", "MZ\x90\0", None),
            ("future version", self.text.replace("ZIRK REPLAY 1", "ZIRK REPLAY 2"), None),
            ("keys out of order", swapped, None),
            ("an overflowing time", self.text.replace(keys[5], "key 1 99999999999999999999 1b"), None),
            ("no keys", "".join(line + "\n" for line in self.text.splitlines() if not line.startswith("key ")), None),
            ("huge", None, (64 << 20) + 1),
        ]
        self.open()
        for what, text, size in cases:
            with self.subTest(what):
                self.page.js(dropped("bad.zrp", text, size))
                self.wait_line("replay file not played: ")
                self.assertEqual(self.page.js("location.hash"), "")
                self.assert_title(what)
                self.page.js("document.getElementById('replay-line').textContent = ''")

    def test_5_dropped_file_plays_and_esc_ends_it(self):
        self.open()
        self.page.js(dropped("game.zrp", self.text))
        # The page starts again with the replay in its address, and its game
        # comes at once: keys of the player's do nothing.
        # The new document's script may not have run yet.
        wait_across_navigation(self.browser,
                               "location.hash.startsWith('#replay=') && typeof Module != 'undefined' && "
                               "Module.zirk && Module.zirk.replayLink == '' && zirkProbe.pictureTimes.length > 2",
                               "the dropped game", 20)
        self.page.press("ArrowLeft")
        self.page.press("Escape")
        self.wait_line("replay left before its tally")
        self.assert_title("Esc in a game played back")
        self.assertIsNone(self.page.js(STORED))


class ChromiumReplayTest(EveryEngine, unittest.TestCase):
    engine = cdp

    def test_6_granted_clipboard_gets_the_link(self):
        self.browser.send("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
                                                       "origin": self.url.rsplit("/", 1)[0]}, session=False)
        self.open()
        link = self.link
        # As the tally leaves the page.
        self.page.js(f"Module.zirk.keepReplay({json.dumps(link)}, 0)")
        left, top, width, height = self.page.js("(() => { const r = document.getElementById('share')"
                                                ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.send("Input.dispatchMouseEvent", {"type": kind, "x": left + width / 2, "y": top + height / 2,
                                                           "button": "left", "clickCount": 1})
        self.wait_line("Link kopiert.")
        self.assertEqual(self.page.js("navigator.clipboard.readText()"), self.url + "#replay=" + link)
        self.assertTrue(self.page.js("document.getElementById('share-link').hidden"))


class FirefoxReplayTest(EveryEngine, unittest.TestCase):
    engine = bidi


class TouchReplayTest(test_browser.PhoneTest):
    """A game by touch (Chromium alone: the page's touch path is one script
    for every engine, and only Chromium's protocol emulates a touch screen)."""

    def test_game_played_by_touch_plays_on_the_headless_host(self):
        self.start(390, 844)
        segments = self.reference["segments"]
        last = next(i for i, segment in enumerate(segments) if segment["what"] == "tally")
        # No letters on the touch controls: the script's ignored "a" is left out.
        wrong = test_browser.play_script(self.page, {"segments": segments[:last + 1],
                                                     "masks": self.reference["masks"]}, self.tap, skip=("a",))
        self.assertEqual(wrong, [])
        shown_tally = self.page.picture()
        link = self.page.js(STORED)
        self.assertTrue(link, "the finished game kept in the page's storage")
        text = subprocess.run([LINK_TOOL, "to-text", link], check=True, capture_output=True, text=True,
                              timeout=60).stdout
        path = os.path.join(WORK, "touch.zrp")
        with open(path, "w") as file:
            file.write(text)
        desktop = DesktopPlay(self, path) if ZIRK else None
        picture_path = os.path.join(WORK, "touch.rgb")
        played = subprocess.run([REPLAY_TOOL, "play", path, picture_path], capture_output=True, text=True,
                                timeout=120)
        self.assertEqual(played.returncode, 0, played.stdout + played.stderr)
        times = tally_of(text)
        lines = played.stdout.splitlines()
        self.assertEqual(lines[0].split(), times)
        self.assertEqual(lines[-1], checked_line(times))
        # The headless host's tally is the one the page showed: every level's
        # time in the strip and the total.
        with open(picture_path, "rb") as file:
            headless_tally = file.read()
        wrong = differing_pixels(shown_tally, headless_tally)
        self.assertEqual(wrong[:5], [], f"{len(wrong)} pixels differ")
        with self.subTest("on the desktop"):
            if desktop is None:
                self.skipTest("no desktop program in this build")
            desktop.assert_checked(self, times)


def main():
    global REPLAY_TOOL, LINK_TOOL, ZIRK, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--reference-tool", required=True)
    parser.add_argument("--replay-tool", required=True)
    parser.add_argument("--link-tool", required=True)
    parser.add_argument("--zirk", default="", help="the desktop program, where the build has one")
    arguments, rest = parser.parse_known_args()
    test_browser.SITE = os.path.abspath(arguments.site)
    REPLAY_TOOL, LINK_TOOL, ZIRK = arguments.replay_tool, arguments.link_tool, arguments.zirk
    with tempfile.TemporaryDirectory(prefix="zirk-web-replay-") as directory:
        reference = os.path.join(directory, "reference")
        os.mkdir(reference)
        subprocess.run([arguments.reference_tool, reference], check=True, timeout=120)
        test_browser.REFERENCE = reference
        WORK = directory
        subprocess.run([REPLAY_TOOL, "record", os.path.join(directory, "game.zrp"), os.path.join(directory, "tally.rgb"),
                        os.path.join(directory, "checkpoints.rgb"), "--tones", os.path.join(directory, "game.tones")],
                       check=True, timeout=120, stdout=subprocess.DEVNULL)
        try:
            unittest.main(argv=[sys.argv[0]] + rest)
        finally:
            harness.stop_all_processes()


if __name__ == "__main__":
    main()
