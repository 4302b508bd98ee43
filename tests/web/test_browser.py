# SPDX-License-Identifier: GPL-2.0-or-later
"""The web page in a headless Chromium, against the headless host.

One browser plays the page from a loopback server: the title, both pages,
a whole first game by the script of keys the reference tool played on the
headless host, the tally and the end, comparing each settled picture pixel
for pixel (but for the running clock and the times) and the tone schedule
entry by entry. On the way it checks the keys as PC codes, full screen and
the audio output's pauses. The page is then started again to meet a missing
page file, and the single-file page is opened straight from disk.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

import bidi
import cdp

SITE = ""  # the built folder
REFERENCE = ""  # what the reference tool wrote

# The script's key names as the keyboard gives them: (key, code, Windows key
# code, text).
KEYS = {
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Escape": ("Escape", "Escape", 27, None),
    "F1": ("F1", "F1", 112, None),
    "F2": ("F2", "F2", 113, None),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, None),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, None),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, None),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, None),
    "a": ("a", "KeyA", 65, "a"),
}
ALT, CTRL, SHIFT = 1, 2, 8  # the protocol's modifier bits

# Keys the title ignores, with the PC codes they must arrive as: umlauts and
# the sharp s of a German layout, function keys with and without shifts,
# Ctrl and Alt with letters, the keypad with NumLock on and off.
TITLE_KEYS = [
    (dict(key="ä", code="Quote", key_code=222, text="ä"), [132]),
    (dict(key="Ö", code="Semicolon", key_code=186, text="Ö", modifiers=SHIFT), [153]),
    (dict(key="ü", code="BracketLeft", key_code=219, text="ü"), [129]),
    (dict(key="ß", code="Minus", key_code=219, text="ß"), [225]),
    (dict(key="F3", code="F3", key_code=114), [0, 61]),
    (dict(key="F1", code="F1", key_code=112, modifiers=SHIFT), [0, 84]),
    (dict(key="F10", code="F10", key_code=121, modifiers=ALT), [0, 113]),
    (dict(key="F9", code="F9", key_code=120, modifiers=CTRL), [0, 102]),
    (dict(key="a", code="KeyA", key_code=65, modifiers=CTRL), [1]),
    (dict(key="x", code="KeyX", key_code=88, modifiers=ALT), [0, 45]),
    (dict(key="8", code="Numpad8", key_code=104, text="8", location=3), [56]),
    (dict(key="ArrowUp", code="Numpad8", key_code=38, location=3), [0, 72]),
    (dict(key="Home", code="Home", key_code=36), [0, 71]),
    (dict(key="Tab", code="Tab", key_code=9), [9]),
    (dict(key="Backspace", code="Backspace", key_code=8), [8]),
    (dict(key=" ", code="Space", key_code=32, text=" "), [32]),
]


def serve(directory):
    """A loopback server for the folder, .wasm as application/wasm."""
    class Handler(SimpleHTTPRequestHandler):
        extensions_map = {**SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

        def log_message(self, *arguments):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def load_reference():
    with open(os.path.join(REFERENCE, "script.json")) as file:
        script = json.load(file)
    for segment in script["segments"]:
        with open(os.path.join(REFERENCE, segment["picture"]), "rb") as file:
            segment["rgb"] = file.read()
    return script


def mismatches(picture, reference, masks):
    """Pixels that differ outside the masks, as (x, y, page, reference)."""
    masked = set()
    for x0, y0, width, height in masks:
        for y in range(y0, y0 + height):
            masked.update(y * 640 + x for x in range(x0, x0 + width))
    found = []
    for index in range(640 * 480):
        at = index * 3
        if picture[at:at + 3] != reference[at:at + 3] and index not in masked:
            found.append((index % 640, index // 640, picture[at:at + 3].hex(), reference[at:at + 3].hex()))
    return found


def quick_mismatch_count(picture, reference, masks):
    if picture == reference:
        return 0
    return len(mismatches(picture, reference, masks))


HIDE_PAGE = """Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});
document.dispatchEvent(new Event('visibilitychange'))"""


def play_script(page, reference, press, after=lambda segment: None, skip=(), taken=lambda segment, index: None):
    """Plays the reference's keys segment by segment with press(name), but
    for those in skip, calling taken(segment, index) once each key is taken;
    the settled pictures that differ from the reference's."""
    masks = reference["masks"]
    log_length = len(json.loads(page.key_log()))
    messages = len(page.browser.console_messages())
    wrong = []
    for number, segment in enumerate(reference["segments"]):
        for index, name in enumerate(segment["keys"]):
            if name in skip:
                continue
            press(name)
            log_length += 1
            page.wait_taken(log_length)
            taken(segment, index)
        try:
            if segment["what"] == "end":
                page.wait_ended(messages)
            else:
                page.wait_settled()
        except cdp.BrowserError as error:
            raise cdp.BrowserError(f"segment {number} ({segment['what']}): {error}") from None
        picture = page.picture()
        count = quick_mismatch_count(picture, segment["rgb"], masks)
        if count:
            first = mismatches(picture, segment["rgb"], masks)[:3]
            wrong.append(f"segment {number} ({segment['what']}): {count} pixels differ, first {first}")
        after(segment)
    return wrong


CONTROL_PLACE = """(() => {
    const b = document.getElementById('fullscreen'), c = document.getElementById('screen');
    const r = b.getBoundingClientRect(), p = c.getBoundingClientRect(), style = getComputedStyle(b);
    const left = Math.max(r.left, p.left), top = Math.max(r.top, p.top);
    const right = Math.min(r.right, p.right), bottom = Math.min(r.bottom, p.bottom);
    return JSON.stringify({over: right > left && bottom > top, clip: [left, top, right - left, bottom - top],
                           size: [r.width, r.height], shown: style.visibility == 'visible' && style.opacity > 0});
})()"""


def control_off_the_picture(test, browser, page, width, height):
    """Moves the pointer over the page and checks that 3 s later the
    full-screen control shows nowhere over the picture: a screenshot of the
    picture under it is the same without it. The place is returned."""
    browser.wait_for_js(f"window.innerWidth == {width} && window.innerHeight == {height}", f"{width} x {height}")
    browser.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": width // 2, "y": height // 2})
    place = json.loads(page.js(CONTROL_PLACE))
    if not place["over"]:
        test.assertTrue(place["shown"], f"the control beside the picture at {width} x {height}")
        return place
    left, top, clip_width, clip_height = place["clip"]
    clip = {"x": left, "y": top, "width": clip_width, "height": clip_height, "scale": 1}

    def shot():
        return browser.send("Page.captureScreenshot", {"format": "png", "clip": clip})["data"]

    def without():
        page.js("document.getElementById('fullscreen').style.display = 'none'")
        data = shot()
        page.js("document.getElementById('fullscreen').style.display = ''")
        return data

    # While the pointer moves it shows over the picture's corner...
    browser.wait_until(lambda: json.loads(page.js(CONTROL_PLACE))["shown"], "the control to show")
    test.assertNotEqual(shot(), without(), f"the control while the pointer moves at {width} x {height}")
    time.sleep(3.0)  # the time without movement that the control must not outlast
    # ...and 3 s after the last movement nothing of it is left.
    test.assertEqual(shot(), without(), f"the control over the picture at {width} x {height}")
    return place


class Page:
    """The page in the browser, and what its script tells about it."""

    def __init__(self, browser):
        self.browser = browser

    def js(self, expression):
        return self.browser.evaluate(expression)

    def wait_for_title(self, timeout=10.0):
        self.browser.wait_for_js("typeof Module != 'undefined' && Module.zirk && Module.zirk.idlePolls >= 3",
                                 "the title picture", timeout)

    def wait_ended(self, since=0, timeout=10.0):
        """Until the program's end line is in the console, among the messages from since on."""
        self.browser.wait_until(lambda: any(text.startswith("program exited") for _, text in
                                            self.browser.console_messages()[since:]), "the end of the program",
                                timeout)

    def key_log(self):
        return self.js("JSON.stringify(zirkProbe.keyLog)")

    def press(self, name):
        key, code, key_code, text = KEYS[name]
        self.browser.key(key, code=code, key_code=key_code, text=text)

    def wait_taken(self, count, timeout=10.0):
        """Until the type-ahead queue has taken count keys in all and holds at most two."""
        try:
            self.browser.wait_for_js(f"zirkProbe.keyLog.length >= {count} && Module.zirk.pendingKeys <= 2",
                                     f"key {count} taken", timeout)
        except cdp.BrowserError as error:
            raise cdp.BrowserError(f"{error}; the page: {self.state()}") from None

    def state(self):
        """How the page stands, for a failure's message."""
        return self.js("""(() => { const z = Module.zirk, a = z.audio; return JSON.stringify({
            keys: z.keys.length, pending: z.pendingKeys, idlePolls: z.idlePolls, taken: zirkProbe.keyLog.length,
            hidden: document.hidden, mode: z.audioMode(), context: a.context && a.context.state, posted: a.posted,
            played: a.played, cuts: a.cuts, refused: a.refused, failed: a.failed, asked: a.resumeAsked,
            tonesPending: zirkProbe.pending.length, downs: zirkProbe.keyTimes.length,
            lostKeys: zirkProbe.refusedKeys, lastKeys: zirkProbe.lastKeys}); })()""")

    def wait_settled(self, timeout=10.0):
        try:
            self.browser.wait_for_js("zirkProbe.settled()", "the program to settle", timeout)
        except cdp.BrowserError as error:
            raise cdp.BrowserError(f"{error}; the page: {self.state()}") from None

    def picture(self):
        return cdp.decode_picture(self.js("zirkProbe.pictureBase64()"))

    def audio_state(self):
        return self.js("Module.zirk.audio.context ? Module.zirk.audio.context.state : 'none'")

    def fullscreen(self):
        return self.js("document.fullscreenElement != null")


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = load_reference()
        cls.server = serve(SITE)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.browser = cdp.Browser(width=1280, height=960)
        cls.addClassCleanup(cls.browser.close)
        cls.addClassCleanup(cls.server.shutdown)
        cls.browser.open_page()
        cls.browser.viewport(1280, 960)
        cls.page = Page(cls.browser)
        cls.findings = {}
        cls.browser.navigate(cls.url + "index.html")
        cls.page.wait_for_title()

    def test_1_title_keys_arrive_as_pc_codes(self):
        log = json.loads(self.page.key_log())
        for press, expected in TITLE_KEYS:
            self.browser.key(**press)
            log.append(expected)
        self.page.wait_taken(len(log))
        self.page.wait_settled()
        self.assertEqual(json.loads(self.page.key_log()), log)

    def test_2_fullscreen_by_alt_enter_and_esc_leaves_it(self):
        log = self.page.key_log()
        self.assertFalse(self.page.fullscreen())
        self.browser.key("Enter", code="Enter", key_code=13, text="\r", modifiers=ALT)
        self.browser.wait_for_js("document.fullscreenElement != null", "full screen")
        self.browser.key("Enter", code="Enter", key_code=13, text="\r", modifiers=ALT)
        self.browser.wait_for_js("document.fullscreenElement == null", "the window again")
        self.browser.key("Enter", code="Enter", key_code=13, text="\r", modifiers=ALT)
        self.browser.wait_for_js("document.fullscreenElement != null", "full screen")
        # An Esc in full screen leaves it and does not reach the title,
        # which would end the program.
        self.page.press("Escape")
        self.browser.wait_for_js("document.fullscreenElement == null", "the window after Esc")
        self.page.wait_settled()
        self.assertEqual(self.page.key_log(), log)
        self.assertFalse(self.js_ended())

    def js_ended(self):
        return self.page.js("Module.zirk.ended")

    def test_3_sharp_at_a_whole_multiple(self):
        # 1280 x 960: each picture pixel is a 2 x 2 block of the canvas.
        self.browser.wait_for_js("Module.zirk.canvas.width == 1280", "the canvas at 1280 x 960")
        differing = self.page.js("""(() => {
            const z = Module.zirk, c = z.canvas;
            if (c.width != 1280 || c.height != 960) return 'canvas ' + c.width + 'x' + c.height;
            const shown = z.context.getImageData(0, 0, 1280, 960).data;
            const source = z.pictureContext.getImageData(0, 0, 640, 480).data;
            let count = 0;
            for (let y = 0; y < 960; ++y) for (let x = 0; x < 1280; ++x) {
              const a = (y * 1280 + x) * 4, b = ((y >> 1) * 640 + (x >> 1)) * 4;
              if (shown[a] != source[b] || shown[a + 1] != source[b + 1] || shown[a + 2] != source[b + 2]) ++count;
            }
            return count;
        })()""")
        self.assertEqual(differing, 0)

    def test_3_changed_rectangle_drawn_as_the_whole_picture(self):
        # At a size between whole multiples the picture is scaled smoothly;
        # drawing only a changed rectangle must give the canvas the whole
        # picture's drawing would.
        self.browser.viewport(1000, 750)
        self.addCleanup(self.browser.viewport, 1280, 960)
        self.browser.wait_for_js("Module.zirk.canvas.width == 1000", "the canvas at 1000 x 750")
        differing = self.page.js("""(() => {
            const z = Module.zirk, c = z.canvas, p = z.pictureContext;
            const saved = p.getImageData(0, 0, 640, 480);
            for (let i = 0; i < 7; ++i) {
              p.fillStyle = ['#f00', '#0f0', '#00f', '#fff', '#ff0', '#0ff', '#f0f'][i];
              p.fillRect(101 + 3 * i, 57 + 2 * i, 5 + i, 3);
            }
            z.render(100, 56, 40, 20);
            const partial = z.context.getImageData(0, 0, c.width, c.height).data;
            z.render();
            const whole = z.context.getImageData(0, 0, c.width, c.height).data;
            p.putImageData(saved, 0, 0);
            z.render();
            let count = 0;
            for (let i = 0; i < whole.length; ++i) if (partial[i] != whole[i]) ++count;
            return count;
        })()""")
        self.assertEqual(differing, 0)

    def test_3_fullscreen_control_never_over_the_picture(self):
        self.addCleanup(self.browser.viewport, 1280, 960)
        # Where the picture fills the window the control can only lie over
        # it; a wider window has room beside it.
        for width, height, over in ((320, 240, True), (800, 600, True), (1280, 960, True), (1400, 900, False)):
            with self.subTest(f"{width} x {height}"):
                self.browser.viewport(width, height)
                place = control_off_the_picture(self, self.browser, self.page, width, height)
                self.assertEqual(place["over"], over, place)
        # A double click on the picture toggles full screen.
        self.browser.viewport(1280, 960)
        for kind, count in (("mousePressed", 1), ("mouseReleased", 1), ("mousePressed", 2), ("mouseReleased", 2)):
            self.browser.send("Input.dispatchMouseEvent", {"type": kind, "x": 640, "y": 480, "button": "left",
                                                           "clickCount": count})
        self.browser.wait_for_js("document.fullscreenElement != null", "full screen by a double click")
        self.page.js("document.exitFullscreen()")
        self.browser.wait_for_js("document.fullscreenElement == null", "the window again")

    def test_4_whole_run_matches_the_headless_host(self):
        audio_states = {}

        def after(segment):
            if segment["what"] == "level 1 half way":
                # Moves have sounded: the output runs, and stops a second
                # after the last.
                audio_states["after a move"] = self.page.audio_state()
                self.browser.wait_until(lambda: self.page.audio_state() == "suspended",
                                        "the audio output to stop", 3.0)
                # It stays asleep while the level's clock goes on.
                shown = self.page.js("zirkProbe.pictureTimes.length")
                self.browser.wait_for_js(f"zirkProbe.pictureTimes.length >= {shown + 2}", "the clock", 5)
                audio_states["idle"] = self.page.audio_state()

        wrong = play_script(self.page, self.reference, self.page.press, after=after)
        self.assertEqual(wrong, [])
        self.assertEqual(audio_states, {"after a move": "running", "idle": "suspended"})
        tones = self.page.js("JSON.stringify(zirkProbe.tones.map(t => [t.divisor, t.units]))")
        self.assertEqual(json.loads(tones), self.reference["tones"])
        self.assertEqual(self.page.js("Module.zirk.exitStatus"), self.reference["exitStatus"])
        self.assertFalse(self.page.js("document.getElementById('ended').hidden"))
        messages = self.browser.console_messages()
        self.assertIn(("log", f"program exited (with status: {self.reference['exitStatus']})"), messages)
        self.assertEqual([m for m in messages if m[0] in ("error", "exception", "assert")], [])

    def test_5_page_files_on_the_pages_disk(self):
        # Each case in a fresh run, the first started again from the
        # closing line's button: what the page's disk holds in place of
        # hilfe.dat, and the error number F1 then ends in (None: the help
        # page shows, found whatever its letter case).
        cases = [
            ("missing", "Module.FS.unlink('/hilfe.dat')", 53, "No such file or directory"),
            ("a directory", "Module.FS.unlink('/hilfe.dat'); Module.FS.mkdir('/hilfe.dat')", 75, "is a directory"),
            ("in capitals", "Module.FS.writeFile('/HILFE.DAT', Module.FS.readFile('/hilfe.dat')); "
                            "Module.FS.unlink('/hilfe.dat')", None, None),
        ]
        self.browser.wait_for_js("Module.zirk.ended", "the end of the first run", 60)
        for number, (what, change, error, reason) in enumerate(cases):
            with self.subTest(what):
                first_messages = len(self.browser.console_messages())
                if number == 0:
                    self.browser.load_anew_by("document.getElementById('again').click()")
                else:
                    self.browser.load_anew_by("location.reload()")
                self.page.wait_for_title()
                self.page.js(change)
                self.page.press("F1")
                if error is None:
                    self.page.wait_taken(1)
                    self.page.wait_settled()
                    self.assertEqual(quick_mismatch_count(self.page.picture(), self.reference["segments"][1]["rgb"],
                                                          []), 0)
                    continue
                self.page.wait_ended(first_messages)
                lines = [f"Fehler mit Fehlernummer =  {error}  bei der Durchführung von ZIRK 1.0!",
                         f"zirk: page hilfe.dat (hilfe.dat): {reason}"]
                self.assertEqual(self.page.js("document.getElementById('report').textContent"), "\n".join(lines))
                messages = self.browser.console_messages()[first_messages:]
                self.assertEqual([m for m in messages if m[0] == "error"], [("error", line) for line in lines])
                self.assertIn(("log", "program exited (with status: 1)"), messages)
                self.assertEqual([m for m in messages if m[0] in ("exception", "assert")], [])

    def test_6_single_file_page_plays_from_disk(self):
        self.browser.navigate("file://" + os.path.join(SITE, "zirk.html"))
        self.page.wait_for_title()
        segments = self.reference["segments"]
        self.assertEqual(quick_mismatch_count(self.page.picture(), segments[0]["rgb"], []), 0)
        self.page.press("F1")
        self.page.wait_taken(1)
        self.page.wait_settled()
        self.assertEqual(segments[1]["what"], "help page")
        self.assertEqual(quick_mismatch_count(self.page.picture(), segments[1]["rgb"], []), 0)

    def test_7_hidden_page_draws_nothing_and_is_silent(self):
        self.browser.navigate(self.url + "index.html")
        self.page.wait_for_title()
        self.page.press("Enter")
        self.page.wait_taken(1)
        self.page.press("ArrowLeft")  # a blocked move: its sound starts the audio output
        # The level's clock runs: a picture a second.
        self.browser.wait_for_js("zirkProbe.pictureTimes.length >= 3", "the running clock", 5)
        self.page.js(HIDE_PAGE % "true")
        time.sleep(0.1)
        shown = self.page.js("zirkProbe.pictureTimes.length")
        time.sleep(1.6)
        self.assertEqual(self.page.js("zirkProbe.pictureTimes.length"), shown)
        self.assertNotEqual(self.page.audio_state(), "running")
        # Back in view: the whole picture again, and the clock goes on.
        self.page.js(HIDE_PAGE % "false")
        self.browser.wait_for_js(f"zirkProbe.pictureTimes.length > {shown}", "the picture again", 2)
        self.browser.wait_for_js(f"zirkProbe.pictureTimes.length > {shown + 1}", "the clock again", 2)
        self.assertFalse(self.page.js("Module.zirk.ended"))

def stream_samples(units):
    """Samples at 48 kHz of an entry of so many sound units, as the player counts them."""
    denominator = 1193180 * 22
    return (units * 48000 * 65536 + denominator // 2) // denominator


def open_in_engine(test_class):
    """The served site and a 1280x960 page in the class's engine, for its
    tests: reference, server, url (index.html), browser and page."""
    test_class.reference = load_reference()
    test_class.server = serve(SITE)
    test_class.url = f"http://127.0.0.1:{test_class.server.server_address[1]}/index.html"
    test_class.browser = test_class.engine.Browser(width=1280, height=960)
    test_class.addClassCleanup(test_class.browser.close)
    test_class.addClassCleanup(test_class.server.shutdown)
    test_class.browser.open_page()
    test_class.browser.viewport(1280, 960)
    test_class.page = Page(test_class.browser)


class EveryEngine:
    """What the page must do alike in each engine: the title, whole games by
    keys after the page was hidden and shown at each kind of moment, many
    such flips, a stalled main thread during the tune, and the single file."""

    engine = None  # cdp or bidi

    @classmethod
    def setUpClass(cls):
        open_in_engine(cls)

    def start(self, url=None):
        self.messages = len(self.browser.console_messages())
        self.browser.navigate(url or self.url)
        self.page.wait_for_title()

    def hide_and_show(self, hidden_for=0.3):
        self.page.js(HIDE_PAGE % "true")
        time.sleep(hidden_for)  # the hidden spell itself
        self.page.js(HIDE_PAGE % "false")

    def played(self):
        return self.page.js("Module.zirk.audio.played")

    def check_whole_game(self, wrong):
        self.assertEqual(wrong, [])
        tones = json.loads(self.page.js("JSON.stringify(zirkProbe.tones.map(t => [t.divisor, t.units]))"))
        self.assertEqual(tones, self.reference["tones"])
        self.assertEqual(self.page.js("Module.zirk.exitStatus"), self.reference["exitStatus"])
        messages = self.browser.console_messages()[self.messages:]
        self.assertEqual([m for m in messages if m[0] in ("error", "exception", "assert")], [])
        # Closed before the end was told.
        self.assertTrue(self.page.js("Module.zirk.audio.context == null && Module.zirk.audio.node == null"))

    def test_1_title_picture(self):
        self.start()
        self.assertEqual(quick_mismatch_count(self.page.picture(), self.reference["segments"][0]["rgb"], []), 0)

    def hidden_and_shown_then_a_whole_game(self, moment):
        self.start()
        flipped = {}

        def flip():
            self.hide_and_show()
            flipped["played"] = self.played()

        def after(segment):
            if segment["what"] == "help page" and moment == "help page":
                flip()
            if segment["what"] == "tally":
                # Sound after the flip: the output played the moves since.
                flipped["later"] = self.played()
                flipped["state"] = self.page.js("Module.zirk.audio.refused || Module.zirk.audio.failed")

        def taken(segment, index):
            if moment == "level" and segment["what"] == "level 1 half way" and index == 5:
                flip()
            if moment == "tune" and segment["what"] == "level 2" and index == len(segment["keys"]) - 1:
                flip()

        if moment == "title":
            flip()
        self.check_whole_game(play_script(self.page, self.reference, self.page.press, after=after,
                                          taken=taken))
        self.assertGreater(flipped["later"], flipped["played"])
        self.assertFalse(flipped["state"])

    # One game for each moment of the hiding, each its own test, so that they
    # can run at once.
    def test_2_hidden_and_shown_at_the_title_then_a_whole_game(self):
        self.hidden_and_shown_then_a_whole_game("title")

    def test_2_hidden_and_shown_on_a_help_page_then_a_whole_game(self):
        self.hidden_and_shown_then_a_whole_game("help page")

    def test_2_hidden_and_shown_in_a_level_then_a_whole_game(self):
        self.hidden_and_shown_then_a_whole_game("level")

    def test_2_hidden_and_shown_during_the_tune_then_a_whole_game(self):
        self.hidden_and_shown_then_a_whole_game("tune")

    def test_3_many_flips_leave_the_game_playable_with_sound(self):
        self.start()
        state = {}

        def taken(segment, index):
            if segment["what"] == "level 1 half way" and index == 5:
                self.page.js("""new Promise(done => {
                    let flips = 0;
                    const flip = () => {
                      const hidden = flips % 2 == 0;
                      Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
                      document.dispatchEvent(new Event('visibilitychange'));
                      if (++flips < 400) setTimeout(flip, 2); else done();
                    };
                    flip();
                })""")
                state["played"] = self.played()

        def after(segment):
            if segment["what"] == "level 2":
                state["later"] = self.played()

        self.check_whole_game(play_script(self.page, self.reference, self.page.press, after=after, taken=taken))
        self.assertFalse(self.page.js("document.hidden"))
        self.assertGreater(state["later"], state["played"])

    def test_4_a_stalled_page_cuts_no_note_of_the_tune(self):
        self.start()
        state = {}

        def taken(segment, index):
            if segment["what"] == "level 1 half way" and index == 0:
                self.page.js("zirkProbe.startRecording()")
            if segment["what"] == "level 2" and index == len(segment["keys"]) - 1:
                time.sleep(0.15)  # into the tune
                self.page.js("(() => { const until = performance.now() + %s; while (performance.now() < until); })()"
                             % os.environ.get("STALL", "60"))

        def after(segment):
            # Counted before the way's last keys: on a loaded machine the
            # tune may have begun by the time the last key's taking is seen.
            if segment["what"] == "level 1 half way":
                state["tones"] = self.page.js("zirkProbe.tones.length")
            if segment["what"] == "level 2":
                state["stretches"] = self.page.js("zirkProbe.recording = zirkProbe.recording || [], "
                                                  "JSON.stringify(zirkProbe.soundingStretches(48))")
                state["heard"] = self.page.js(f"JSON.stringify(zirkProbe.tones.slice({state['tones']})"
                                              ".map(t => [t.divisor, t.units]))")
                self.page.js("zirkProbe.recording = null")

        self.check_whole_game(play_script(self.page, self.reference, self.page.press, after=after, taken=taken))
        # The last click, then the tune: each note and its rest as the
        # schedule has them (the click runs into the first note).
        heard = json.loads(state["heard"])
        click = max(index for index, tone in enumerate(heard) if tone == [3977, 2])
        tune = heard[click + 1:]
        self.assertEqual(sum(1 for divisor, _ in tune if divisor != 0), 5, heard)
        groups = []
        joined = False
        for divisor, units in [[3977, 2]] + tune:
            if divisor == 0:
                joined = False
                continue
            if joined:
                groups[-1] += stream_samples(units)
            else:
                groups.append(stream_samples(units))
            joined = True
        stretches = [length for _, length in json.loads(state["stretches"])]
        self.assertGreaterEqual(len(stretches), len(groups), stretches)
        for found, expected in zip(stretches[-len(groups):], groups):
            self.assertAlmostEqual(found, expected, delta=48, msg=(stretches, groups))

    def test_6_a_click_as_the_output_falls_asleep_is_heard(self):
        self.start()
        level = next(segment for segment in self.reference["segments"] if segment["what"] == "level 1 half way")
        # The way's first two moves (the blocked move before them is silent).
        first_move, second_move = [name for name in level["keys"] if name.startswith("Arrow")][1:3]
        self.page.press("Enter")
        self.page.wait_taken(1)
        self.browser.wait_for_js("Module.zirk.audio.node != null", "the output")
        self.page.wait_settled()
        self.page.press(first_move)  # a click the output plays
        self.browser.wait_for_js("Module.zirk.audio.played > 0", "the click")
        self.page.wait_settled()
        heard = self.page.js("zirkProbe.tones.length")
        # The move comes in the same turn as the output is put to sleep,
        # while the context still says it runs.
        self.page.js(f"""Module.zirk.sleepAudio();
            window.dispatchEvent(new KeyboardEvent('keydown', {{key: '{second_move}', code: '{second_move}'}}));
            window.dispatchEvent(new KeyboardEvent('keyup', {{key: '{second_move}', code: '{second_move}'}}));""")
        self.page.wait_taken(3)
        self.page.wait_settled()
        self.assertEqual(self.page.js(f"JSON.stringify(zirkProbe.tones.slice({heard}).map(t => [t.divisor, t.units]))"),
                         "[[3977,2]]")
        self.assertEqual(self.page.js("Module.zirk.audio.context.state"), "running")

    def test_7_a_refused_start_is_asked_again_at_the_next_key(self):
        self.start()
        level = next(segment for segment in self.reference["segments"] if segment["what"] == "level 1 half way")
        moves = [name for name in level["keys"] if name.startswith("Arrow")][1:4]
        self.page.press("Enter")
        self.page.wait_taken(1)
        self.browser.wait_for_js("Module.zirk.audio.node != null", "the output")
        self.page.wait_settled()
        # The browser refuses to start the output again once it slept.
        self.page.js("""window.refuseSound = true;
            const resume = AudioContext.prototype.resume;
            AudioContext.prototype.resume = function() {
              return window.refuseSound ? Promise.reject(new DOMException('not allowed', 'NotAllowedError'))
                                        : resume.call(this); };
            Module.zirk.sleepAudio();""")
        self.browser.wait_for_js("Module.zirk.audio.context.state == 'suspended'", "the output asleep")
        self.page.press(moves[0])
        self.page.wait_taken(2)
        self.browser.wait_for_js("Module.zirk.audio.refused", "the refusal")
        self.page.wait_settled()  # the click passed silent, at its pace
        played = self.played()
        # Allowed again: the next key starts the sound, and its click is heard.
        self.page.js("window.refuseSound = false")
        self.page.press(moves[1])
        self.page.wait_taken(3)
        self.browser.wait_for_js("!Module.zirk.audio.refused && Module.zirk.audio.context.state == 'running'",
                                 "the output started again")
        self.page.press(moves[2])
        self.page.wait_taken(4)
        self.page.wait_settled()
        self.assertGreater(self.played(), played)
        self.assertEqual(self.page.js("zirkProbe.tones.filter(t => t.divisor == 3977).length"), 3)

    def test_8_a_key_held_as_the_page_got_the_focus_is_no_press(self):
        self.start()
        key = "(type, code, repeat) => window.dispatchEvent(new KeyboardEvent(type, {key: code, code: code, repeat: repeat}))"
        # Esc held from before: only its repeats come, and the title stays.
        self.page.js(f"""const key = {key};
            key('keydown', 'Escape', true); key('keydown', 'Escape', true); key('keyup', 'Escape', false);
            key('keydown', 'F3', false); key('keydown', 'F3', true); key('keyup', 'F3', false);""")
        # F3 went down here: its repeat is one more press.
        self.page.wait_taken(2)
        self.page.press("F1")
        self.page.wait_taken(3)
        self.page.wait_settled()
        self.assertEqual(json.loads(self.page.key_log()), [[0, 61], [0, 61], [0, 59]])
        self.assertEqual(quick_mismatch_count(self.page.picture(), self.reference["segments"][1]["rgb"], []), 0)
        self.assertFalse(self.page.js("Module.zirk.ended"))

    def test_5_single_file_from_disk_with_sound(self):
        self.start("file://" + os.path.join(SITE, "zirk.html"))
        segments = self.reference["segments"]
        self.assertEqual(quick_mismatch_count(self.page.picture(), segments[0]["rgb"], []), 0)
        wrong = play_script(self.page, self.reference, self.page.press)
        self.check_whole_game(wrong)
        self.assertGreater(self.page.js("Module.zirk.audio.posted"), 0)


class ChromiumGameTest(EveryEngine, unittest.TestCase):
    engine = cdp


class FirefoxGameTest(EveryEngine, unittest.TestCase):
    engine = bidi


# A gamepad for the page, in place of navigator.getGamepads(): the test
# presses its buttons and moves its stick through window.testPad.
TEST_PAD = """
window.testPad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
window.testPadConnected = false;
navigator.getGamepads = () => [window.testPadConnected ? window.testPad : null, null, null, null];
// The window's pad listeners: while there is one, the browser looks for pads.
window.padListeners = [];
const addListener = window.addEventListener, removeListener = window.removeEventListener;
window.addEventListener = function(type, listener, options) {
  if (type.startsWith('gamepad')) padListeners.push([type, listener]);
  return addListener.call(this, type, listener, options);
};
window.removeEventListener = function(type, listener, options) {
  padListeners = padListeners.filter(entry => entry[0] != type || entry[1] != listener);
  return removeListener.call(this, type, listener, options);
};
"""
# The script's keys as the pad gives them: a button, or the d-pad.
PAD_BUTTONS = {"Enter": 0, "Escape": 1, "F1": 8, "F2": 3, "ArrowUp": 12, "ArrowDown": 13, "ArrowLeft": 14,
               "ArrowRight": 15}
# Touch controls' places: a button, or the d-pad's edge towards a direction.
TOUCH_BUTTONS = {"Enter": "Enter", "Escape": "Escape", "F1": "F1", "F2": "F2"}
DPAD_OFFSETS = {"ArrowUp": (0, -0.35), "ArrowDown": (0, 0.35), "ArrowLeft": (-0.35, 0), "ArrowRight": (0.35, 0)}


class PhoneTest(unittest.TestCase):
    """The page on a phone, with touch emulation and a test double for the gamepad."""

    @classmethod
    def setUpClass(cls):
        cls.reference = load_reference()
        cls.server = serve(SITE)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/index.html"
        cls.browser = cdp.Browser(width=400, height=850)
        cls.addClassCleanup(cls.browser.close)
        cls.addClassCleanup(cls.server.shutdown)
        cls.browser.open_page()
        cls.browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": TEST_PAD})
        cls.browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        cls.page = Page(cls.browser)

    def start(self, width, height):
        self.browser.viewport(width, height, scale=2, mobile=True)
        self.browser.navigate(self.url)
        self.page.wait_for_title()
        self.places = {}

    def rect(self, selector):
        return self.page.js(f"(() => {{ const r = document.querySelector('{selector}').getBoundingClientRect(); "
                            f"return [r.left, r.top, r.width, r.height]; }})()")

    def touch(self, kind, x=None, y=None):
        points = [] if x is None else [{"x": x, "y": y}]
        self.browser.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def dpad_point(self, name):
        left, top, width, height = self.rect("#dpad")
        dx, dy = DPAD_OFFSETS[name]
        return left + width * (0.5 + dx), top + height * (0.5 + dy)

    def tap(self, name):
        if name not in self.places:  # the controls stay where they are
            if name in TOUCH_BUTTONS:
                left, top, width, height = self.rect(f"#actions button[data-key={TOUCH_BUTTONS[name]}]")
                self.places[name] = (left + width / 2, top + height / 2)
            else:
                self.places[name] = self.dpad_point(name)
        self.touch("touchStart", *self.places[name])
        self.touch("touchEnd")

    def controls_shown(self):
        return not self.page.js("document.getElementById('touch').hidden")



class TouchTest(PhoneTest):
    """The page by touch alone."""

    def test_1_controls_beside_the_picture_in_both_orientations(self):
        for width, height, what in ((390, 844, "portrait"), (844, 390, "landscape")):
            with self.subTest(what):
                self.start(width, height)
                # The first touch shows them, outside the picture, as does a
                # coarse pointer.
                self.touch("touchStart", 5, 5)
                self.touch("touchEnd")
                self.browser.wait_until(self.controls_shown, "the touch controls")
                screen = self.rect("#screen")
                self.assertAlmostEqual(screen[2] / screen[3], 4 / 3, delta=0.01)
                self.assertLessEqual(screen[0] + screen[2], width + 0.5)
                self.assertLessEqual(screen[1] + screen[3], height + 0.5)
                selectors = ["#dpad"] + [f"#actions button[data-key={key}]" for key in TOUCH_BUTTONS.values()]
                for selector in selectors:
                    left, top, w, h = self.rect(selector)
                    self.assertGreaterEqual(min(w, h), 48, selector)
                    self.assertTrue(0 <= left and left + w <= width and 0 <= top and top + h <= height, selector)
                    apart = (left >= screen[0] + screen[2] or left + w <= screen[0] or
                             top >= screen[1] + screen[3] or top + h <= screen[1])
                    self.assertTrue(apart, f"{selector} over the picture in {what}")
                    if what == "portrait":
                        self.assertGreaterEqual(top, screen[1] + screen[3], selector)
                # A physical key hides them; the next touch brings them back.
                self.browser.key("F3", key_code=114)
                self.browser.wait_until(lambda: not self.controls_shown(), "the controls to hide")
                self.touch("touchStart", 5, 5)
                self.touch("touchEnd")
                self.browser.wait_until(self.controls_shown, "the controls again")

    def test_1_fullscreen_control_beside_the_picture_on_a_phone(self):
        for width, height in ((390, 844), (844, 390)):
            with self.subTest(f"{width} x {height}"):
                self.start(width, height)
                self.browser.wait_until(self.controls_shown, "the touch controls")
                place = control_off_the_picture(self, self.browser, self.page, width, height)
                self.assertFalse(place["over"], place)
                # Big enough for a finger, clear of the touch controls.
                self.assertGreaterEqual(min(place["size"]), 48, place)
                for selector in ["#dpad"] + [f"#actions button[data-key={key}]" for key in TOUCH_BUTTONS.values()]:
                    apart = self.page.js(f"""(() => {{
                        const a = document.querySelector('{selector}').getBoundingClientRect();
                        const b = document.getElementById('fullscreen').getBoundingClientRect();
                        return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top; }})()""")
                    self.assertTrue(apart, f"{selector} under the full-screen control at {width} x {height}")

    def test_2_held_direction_repeats_and_slides(self):
        self.start(390, 844)
        self.touch("touchStart", 5, 5)
        self.touch("touchEnd")
        self.browser.wait_until(self.controls_shown, "the touch controls")
        self.touch("touchStart", *self.dpad_point("ArrowUp"))
        time.sleep(1.0)
        # Slid to the right without lifting the thumb.
        self.touch("touchMove", *self.dpad_point("ArrowRight"))
        time.sleep(0.2)
        self.touch("touchEnd")
        self.page.wait_settled()
        log = [tuple(key) for key in json.loads(self.page.key_log())]
        up, right = (0, 72), (0, 77)
        # Held for a second: the press and, after half a second, its repeats.
        self.assertGreaterEqual(log.count(up), 4)
        self.assertLessEqual(log.count(up), 12)
        self.assertEqual(log[-1], right)
        self.assertEqual(set(log), {up, right})

    def test_3_whole_game_by_touch(self):
        self.start(390, 844)
        # No letters on the touch controls: the script's ignored "a" is left out.
        wrong = play_script(self.page, self.reference, self.tap, skip=("a",))
        self.assertEqual(wrong, [])
        self.assertEqual(self.page.js("Module.zirk.exitStatus"), self.reference["exitStatus"])



class PadTest(PhoneTest):
    """The page with a gamepad alone."""

    def pad_press(self, name):
        """Presses the pad's button until the page has seen it and lets it go;
        the same button again waits until the page has seen it let go."""
        index = PAD_BUTTONS[name]
        again = "true" if name == self.last_pad_key else "false"
        self.last_pad_key = name
        self.page.js(f"""new Promise(done => {{
            const z = Module.zirk, button = testPad.buttons[{index}];
            const held = () => !!z.pad.pressed[{index}] || (z.holds.pad && z.holds.pad.name == '{name}');
            const until = (condition, then) => condition() ? then() : setTimeout(() => until(condition, then), 1);
            until(() => !{again} || !held(), () => {{
              testPad.buttons.forEach(other => other.pressed = false);
              button.pressed = true;
              until(held, () => {{ button.pressed = false; done(); }});
            }});
        }})""")

    def test_whole_game_by_pad_and_its_stick(self):
        self.start(844, 390)
        # No click: the page listens for pads from its start.
        self.page.js("testPadConnected = true; window.dispatchEvent(new Event('gamepadconnected'))")
        # The stick steers past about half way, keeps steering until back
        # within three tenths, and turns when pushed clearly further another way.
        for x, y, held in ((0.45, 0, None), (0.6, 0, "ArrowRight"), (0.35, 0, "ArrowRight"), (0.35, 0.45, "ArrowRight"),
                           (0.35, 0.6, "ArrowDown"), (0, 0.25, None)):
            self.page.js(f"testPad.axes[0] = {x}; testPad.axes[1] = {y}")
            time.sleep(0.05)
            self.assertEqual(self.page.js("Module.zirk.holds.pad ? Module.zirk.holds.pad.name : null"), held, (x, y))
        self.page.wait_settled()
        self.last_pad_key = None
        wrong = play_script(self.page, self.reference, self.pad_press, skip=("a",))
        self.assertEqual(wrong, [])
        self.assertEqual(self.page.js("Module.zirk.exitStatus"), self.reference["exitStatus"])
        # Gone with its pad: polling stops.
        self.page.js("testPadConnected = false")
        self.browser.wait_until(lambda: self.page.js("Module.zirk.pad.timer == 0"), "the polling to stop")

    def test_listens_for_pads_a_while_after_start_focus_and_a_pad(self):
        self.start(844, 390)
        listening = lambda: sorted(self.page.js("padListeners.map(entry => entry[0])"))
        self.assertEqual(listening(), ["gamepadconnected", "gamepaddisconnected"])
        self.browser.wait_until(lambda: listening() == [], "the listening after the start to end", timeout=15)
        self.page.js("Module.zirk.padListenMs = 1000")
        # The focus again: a pad that comes meanwhile keeps the page listening.
        self.page.js("window.dispatchEvent(new Event('focus'))")
        self.assertEqual(len(listening()), 2)
        self.page.js("testPadConnected = true; window.dispatchEvent(new Event('gamepadconnected'))")
        time.sleep(1.5)
        self.assertEqual(len(listening()), 2)
        self.assertNotEqual(self.page.js("Module.zirk.pad.timer"), 0)
        # Its going ends the polling at once and the listening a while later.
        self.page.js("testPadConnected = false; window.dispatchEvent(new Event('gamepaddisconnected'))")
        self.assertEqual(self.page.js("Module.zirk.pad.timer"), 0)
        self.assertEqual(len(listening()), 2)
        self.browser.wait_until(lambda: listening() == [], "the listening after the pad to end", timeout=5)
        # A click of the mouse: for good.
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.send("Input.dispatchMouseEvent", {"type": kind, "x": 5, "y": 5, "button": "left",
                                                           "clickCount": 1})
        time.sleep(1.5)
        self.assertEqual(len(listening()), 2)


def main():
    global SITE, REFERENCE
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--reference-tool", required=True)
    parser.add_argument("--shard", metavar="K/N",
                        help="only every Nth test of the named class, from its Kth on, in name order")
    arguments, rest = parser.parse_known_args()
    SITE = os.path.abspath(arguments.site)
    with tempfile.TemporaryDirectory(prefix="zirk-web-reference-") as directory:
        subprocess.run([arguments.reference_tool, directory], check=True, timeout=120)
        REFERENCE = directory
        if arguments.shard:
            # Every test of the class lands in exactly one shard, so that a
            # test added to the class runs without being listed anywhere.
            shard, shards = (int(part) for part in arguments.shard.split("/"))
            [class_name] = rest
            test_class = globals()[class_name]
            names = unittest.TestLoader().getTestCaseNames(test_class)
            suite = unittest.TestSuite(test_class(name) for name in names[shard - 1::shards])
            result = unittest.TextTestRunner(verbosity=2).run(suite)
            sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
        unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
