# SPDX-License-Identifier: GPL-2.0-or-later
"""The game's window: resizing, full screen with Alt+Enter, the close button."""
import time
import unittest

import harness
from harness import BLACK, WHITE, DARK_RED, HarnessError


def wait_for_size(game, width, height, timeout=5.0):
    deadline = time.monotonic() + timeout
    size = None
    while time.monotonic() < deadline:
        size = game.geometry()[2:]
        if size == (width, height):
            return
        time.sleep(0.05)
    raise HarnessError(f"the window is {size}, not {width} x {height}, after {timeout} s")


def non_black_span(image, y):
    """First and last window x of row y that is not black."""
    xs = [x for x in range(image.width) if image.pixel(x, y) != BLACK]
    return (xs[0], xs[-1]) if xs else None


def colour_distance(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def glyph_deviation(picture):
    """The largest difference, as a share of the dark red to white step,
    between a title glyph's pixel centre as shown and its font pixel."""
    worst = 0.0
    for row, column, text in harness.TITLE_TEXTS:
        for i, code in enumerate(text.encode("cp437")):
            glyph = harness.font()[code]
            for y in range(16):
                for x in range(8):
                    wanted = DARK_RED if glyph[y] & (0x80 >> x) else WHITE
                    seen = picture.rgb(8 * (column - 1 + i) + x, 16 * (row - 1) + y)
                    worst = max(worst, colour_distance(seen, wanted) / 255)
    return worst


class WindowWithoutManagerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def test_resized_window_keeps_shape_and_sharpness(self):
        # Given the window resized to 1000 x 700, then the picture fills the
        # height at 4:3 (933 x 700 from x 33) between two black bars, a large
        # white area stays pure white, and at the centre of every glyph pixel
        # of the title its own colour still outweighs the other one: nothing
        # is shifted or smeared over more than its neighbour.
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        harness.run_tool(["xdotool", "windowsize", str(game.window), "1000", "700"], env=self.xserver.env())
        wait_for_size(game, 1000, 700)

        def letterboxed(picture):
            return non_black_span(picture.image, 350) == (33, 965)

        letterboxed.describe = lambda picture: f"non-black span of row 350: {non_black_span(picture.image, 350)}"
        picture, _ = game.wait_for(letterboxed, "the picture letterboxed in 1000 x 700", timeout=5)
        image = picture.image
        self.assertEqual((33, 0, 933, 700), picture.rect)
        for x, y in [(0, 0), (32, 699), (966, 0), (999, 699)]:
            self.assertEqual(BLACK, image.pixel(x, y), f"bar pixel ({x}, {y})")
        for x, y in [(33, 0), (965, 699), (500, 350), (100, 600)]:
            self.assertEqual(WHITE, image.pixel(x, y), f"picture pixel ({x}, {y})")
        self.assertLess(glyph_deviation(picture), 0.5)

    def test_integer_scale_keeps_whole_multiples(self):
        # Given --integer-scale and the window resized to 1000 x 700, then
        # the picture is shown at its own size, centred in black (640 x 480
        # from (180, 110)), not stretched to the height; resized to
        # 1300 x 1000, at twice its size from (10, 20).
        game = harness.start_game_for_keys(self.addCleanup, self.xserver, arguments=["--integer-scale"])
        for width, height, spans in ((1000, 700, ((180, 819), (110, 589))),
                                     (1300, 1000, ((10, 1289), (20, 979)))):
            harness.run_tool(["xdotool", "windowsize", str(game.window), str(width), str(height)],
                             env=self.xserver.env())
            wait_for_size(game, width, height)

            def placed(picture):
                column = [y for y in range(picture.image.height) if picture.image.pixel(width // 2, y) != BLACK]
                return (non_black_span(picture.image, height // 2), (column[0], column[-1]) if column else None) \
                    == spans

            game.wait_for(placed, f"the picture placed by whole multiples in {width} x {height}", timeout=5)

    def test_close_button_ends_with_status_0(self):
        # Given the title screen, when the window's close button is pressed
        # (WM_DELETE_WINDOW), then the program ends with status 0.
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        game.close_window()
        game.assert_exit(0, 5)


class WindowWithManagerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls, width=2560, height=1600, window_manager=True)

    def test_alt_enter_toggles_full_screen_and_the_game_sees_no_key(self):
        # Given the title screen, when Alt+Enter is pressed, then the window
        # fills the screen with the picture 2133 x 1600 between black bars;
        # pressed again, the window gets its size back. The Enter of the
        # combination never reaches the game: no game starts.
        game = harness.start_game_for_keys(self.addCleanup, self.xserver)
        windowed = game.geometry()[2:]
        before = game.screenshot().all_pixels()

        game.keys("alt+Return")
        wait_for_size(game, 2560, 1600)

        def full_screen_picture(picture):
            return non_black_span(picture.image, 800) == (213, 2345)

        full_screen_picture.describe = lambda picture: f"row 800 spans {non_black_span(picture.image, 800)}"
        picture, _ = game.wait_for(full_screen_picture, "the picture in full screen", timeout=5)
        self.assertEqual(WHITE, picture.rgb(*harness.strip_box_inner_pixel(1)), "a game started")

        game.keys("alt+Return")
        wait_for_size(game, *windowed)

        # The window manager may hand the window back before the host has
        # drawn into it again: wait for the title, which a started game
        # would never show.
        def title_as_before(picture):
            return picture.all_pixels() == before

        def changed_pixels(picture):
            after = picture.all_pixels()
            changed = sum(before[y][x] != after[y][x] for y in range(480) for x in range(640))
            return f"{changed} pixels of the title changed"

        title_as_before.describe = changed_pixels
        game.wait_for(title_as_before, "the title as before", timeout=5)
        game.keys("Escape")
        game.assert_exit(0, 3)


def blocks_of(image, multiple):
    """The window pixels that differ from the top-left pixel of their
    multiple x multiple block (at most a few, for the message)."""
    if not image.fast:
        raise HarnessError("the window's pixels are not plain 32-bit RGB")
    wrong = []
    size = 4 * multiple
    for row in range(image.height // multiple):
        first = image.offset + row * multiple * image.bytes_per_line
        line = image.data[first:first + image.width * 4]
        for k in range(1, multiple):
            at = first + k * image.bytes_per_line
            if image.data[at:at + image.width * 4] != line:
                wrong.append(("row", row * multiple + k))
        for column in range(image.width // multiple):
            block = line[column * size:column * size + size]
            if block != block[:4] * multiple:
                wrong.append((column * multiple, row * multiple))
        if len(wrong) > 5:
            break
    return wrong


class WholeScaleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls, width=2560, height=1600)

    def test_whole_multiples_show_the_picture_exactly(self):
        # At --scale 2 and 3 the window is 2 and 3 times the picture, every
        # picture pixel a block of equal window pixels, and the blocks are
        # the title screen as the machine drew it: the window holds the
        # picture exactly, without a blend anywhere.
        for multiple in (2, 3):
            with self.subTest(multiple=multiple):
                cleanups = []
                try:
                    game = harness.start_game(cleanups.append, self.xserver,
                                              arguments=["--window", "--scale", str(multiple)])
                    self.assertEqual((640 * multiple, 480 * multiple), game.geometry()[2:])
                    picture = game.screenshot()
                    self.assertEqual([], harness.title_mismatches(picture))
                    self.assertEqual([], harness.title_stray_pixels(picture)[:5])
                    self.assertEqual([], blocks_of(picture.image, multiple))
                finally:
                    for cleanup in reversed(cleanups):
                        cleanup()


if __name__ == "__main__":
    unittest.main()
