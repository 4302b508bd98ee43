# SPDX-License-Identifier: GPL-2.0-or-later
"""The end-to-end harness: the real zirk binary in a private X server.

It starts Xvfb (and openbox where a test needs a window manager), starts the
game in a scratch working directory with SDL's disk audio driver writing the
sound into a FIFO the harness reads (the game opens its audio device only
while it sounds, and the disk driver starts its file anew at each opening),
finds the game's window, types keys into it with XTEST,
takes screenshots of the window with xwd and maps them back to the game's
640 x 480 picture, and reads the captured sound back as a list of tones.
Every process it starts is ended by its own pid, whatever happens.

Python 3 standard library only.
"""
import ctypes
import ctypes.util
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
from array import array
from collections import deque

# ---- configuration ----------------------------------------------------------

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT_PATH = os.path.join(SOURCE_DIR, "src", "services", "font_8x16.inc")
INSTALL_HINT = "install the Debian packages xvfb xdotool x11-apps openbox (scripts/setup-debian test)"

_config = {"zirk": None, "maze_dump": None}


class HarnessError(AssertionError):
    """Something the harness could not do: reported as a test failure with the reason."""


def configure(zirk, maze_dump):
    _config["zirk"] = os.path.abspath(zirk)
    _config["maze_dump"] = os.path.abspath(maze_dump)


def zirk_binary():
    path = _config["zirk"] or os.environ.get("ZIRK_BINARY")
    if not path or not os.access(path, os.X_OK):
        raise HarnessError(f"the zirk binary {path!r} does not exist or is not executable")
    return path


def maze_dump_binary():
    path = _config["maze_dump"] or os.environ.get("ZIRK_MAZE_DUMP")
    if not path or not os.access(path, os.X_OK):
        raise HarnessError(f"the maze dump tool {path!r} does not exist or is not executable")
    return path


def run_tool(arguments, timeout=10.0, env=None, check=True, binary_output=False):
    """Runs a helper program to its end; fails clearly on a time-out or error."""
    try:
        result = subprocess.run(arguments, env=env, capture_output=True, timeout=timeout,
                                text=not binary_output, stdin=subprocess.DEVNULL)
    except FileNotFoundError:
        raise HarnessError(f"{arguments[0]} is not installed: {INSTALL_HINT}") from None
    except subprocess.TimeoutExpired:
        raise HarnessError(f"{' '.join(map(str, arguments))} did not finish within {timeout} s") from None
    if check and result.returncode != 0:
        stderr = result.stderr if not binary_output else result.stderr.decode(errors="replace")
        raise HarnessError(f"{' '.join(map(str, arguments))} failed with status {result.returncode}: "
                           f"{stderr.strip()}")
    return result


# Every long-running process the harness started, so that whatever ends the
# run (a failure, a signal) can still end them.
_started = []


def start_process(arguments, **options):
    process = subprocess.Popen(arguments, **options)
    _started.append(process)
    return process


# Scratch directories not yet removed by their owner's cleanup.
_scratch = set()


def make_scratch(prefix):
    path = tempfile.mkdtemp(prefix=prefix)
    _scratch.add(path)
    return path


def remove_scratch(path):
    shutil.rmtree(path, ignore_errors=True)
    _scratch.discard(path)


def stop_all_processes():
    """Ends whatever is still running of what the harness started, newest
    first, and removes the scratch directories left."""
    for process in reversed(_started):
        stop_process(process, grace=1.0)
    for path in list(_scratch):
        remove_scratch(path)


def stop_process(process, grace=3.0):
    """Ends one process we started, by its pid: SIGTERM, then SIGKILL."""
    if process is None or process.poll() is not None:
        return
    try:
        os.kill(process.pid, signal.SIGTERM)
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait(timeout=grace)
    except ProcessLookupError:
        pass


def wait_until(condition, what, timeout=20.0, interval=0.02):
    """Polls condition() until it gives a true value and returns that; the
    timeout only bounds a hang."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError(f"{what}: not within {timeout} s")
        time.sleep(interval)


def process_alive(pid):
    """True while a process of that pid exists and is no zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


# ---- the X server -----------------------------------------------------------


class XServer:
    """A private Xvfb on a display of its own choosing (-displayfd), and
    optionally openbox on it."""

    def __init__(self, width=1600, height=1200, window_manager=False):
        self.width = width
        self.height = height
        self.window_manager = window_manager
        self.display = None
        self.xvfb = None
        self.openbox = None
        self.scratch = make_scratch("zirk-e2e-x-")

    def start(self):
        try:
            self._start_xvfb()
            if self.window_manager:
                self._start_openbox()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_xvfb(self):
        if shutil.which("Xvfb") is None:
            raise HarnessError(f"Xvfb is not installed: {INSTALL_HINT}")
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.scratch, "xvfb.log"), "wb")
        try:
            self.xvfb = start_process(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.width}x{self.height}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        finally:
            os.close(write_end)
            log.close()
        text = b""
        deadline = time.monotonic() + 15
        try:
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise HarnessError("Xvfb did not report its display within 15 s")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise HarnessError(f"Xvfb ended at start: {self.log_text()}")
                text += chunk
        finally:
            os.close(read_end)
        self.display = ":" + text.decode().strip()

    def _start_openbox(self):
        if shutil.which("openbox") is None:
            raise HarnessError(f"openbox is not installed: {INSTALL_HINT}")
        log = open(os.path.join(self.scratch, "openbox.log"), "wb")
        try:
            self.openbox = start_process(["openbox", "--sm-disable"], env=self.env(),
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        finally:
            log.close()
        # The window manager is ready once it has announced itself on the root.
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            result = run_tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(), check=False)
            if "window id" in result.stdout:
                return
            if self.openbox.poll() is not None:
                raise HarnessError("openbox ended at start")
            time.sleep(0.05)
        raise HarnessError("openbox did not come up within 15 s")

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER",
                     "SDL_DISKAUDIOFILE", "SDL_VIDEO_X11_WMCLASS"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        return env

    def log_text(self):
        try:
            with open(os.path.join(self.scratch, "xvfb.log"), errors="replace") as log:
                return log.read()[-2000:]
        except OSError:
            return ""

    def stop(self):
        stop_process(self.openbox)
        stop_process(self.xvfb)
        self.openbox = None
        self.xvfb = None
        remove_scratch(self.scratch)


# ---- screenshots ------------------------------------------------------------


class WindowImage:
    """One xwd dump of a window, decoded lazily pixel by pixel."""

    def __init__(self, data):
        if len(data) < 100:
            raise HarnessError("xwd gave no image")
        fields = struct.unpack(">25I", data[:100])
        (header_size, version, pixmap_format, depth, width, height, _xoffset, byte_order, _unit,
         _bit_order, _pad, bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask,
         blue_mask, _bits_per_rgb, _colormap_entries, ncolors, window_width, window_height,
         _wx, _wy, _border) = fields
        if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise HarnessError(f"unexpected xwd image: version {version}, format {pixmap_format}, "
                               f"{bits_per_pixel} bits per pixel")
        self.width = width
        self.height = height
        self.window_width = window_width
        self.window_height = window_height
        self.depth = depth
        self.bytes_per_pixel = bits_per_pixel // 8
        self.bytes_per_line = bytes_per_line
        self.little_endian = byte_order == 0
        self.masks = (red_mask, green_mask, blue_mask)
        self.offset = header_size + ncolors * 12
        self.data = data
        needed = self.offset + bytes_per_line * height
        if len(data) < needed:
            raise HarnessError(f"xwd image cut short: {len(data)} of {needed} bytes")
        # A DirectColor window (SDL may pick one) shows each channel through
        # its colormap; xwd stores the map behind the header.
        self.channel_maps = None
        if visual_class == 5 and ncolors > 0:
            maps = ([0] * ncolors, [0] * ncolors, [0] * ncolors)
            for i in range(ncolors):
                at = header_size + 12 * i
                _pixel, red, green, blue = struct.unpack(">IHHH", data[at:at + 10])
                maps[0][i], maps[1][i], maps[2][i] = red >> 8, green >> 8, blue >> 8
            if any(channel != list(range(ncolors)) for channel in maps):
                self.channel_maps = maps
        # The usual case, 32-bit pixels with 8-bit channels in the low three
        # bytes and no colour map to apply, is read directly.
        self.fast = (self.bytes_per_pixel == 4 and self.little_endian and self.channel_maps is None
                     and self.masks == (0xFF0000, 0x00FF00, 0x0000FF))

    def pixel(self, x, y):
        """The colour of window pixel (x, y) as (r, g, b) in 8-bit levels."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise HarnessError(f"pixel ({x}, {y}) lies outside the {self.width} x {self.height} window")
        at = self.offset + y * self.bytes_per_line + x * self.bytes_per_pixel
        if self.fast:
            return (self.data[at + 2], self.data[at + 1], self.data[at])
        value = int.from_bytes(self.data[at:at + self.bytes_per_pixel],
                               "little" if self.little_endian else "big")
        if self.channel_maps is not None:
            return tuple(channel_map[_field(value, mask)]
                         for channel_map, mask in zip(self.channel_maps, self.masks))
        return tuple(_channel(value, mask) for mask in self.masks)


def _field(value, mask):
    return (value & mask) >> ((mask & -mask).bit_length() - 1)


def _channel(value, mask):
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top


def picture_rectangle(window_width, window_height):
    """Where the 640 x 480 picture lies in a window: the largest 4:3
    rectangle, centred, (x, y, width, height)."""
    if window_width * 3 <= window_height * 4:
        width = window_width
        height = (window_width * 3 + 2) // 4
    else:
        height = window_height
        width = (window_height * 4 + 1) // 3
    return ((window_width - width) // 2, (window_height - height) // 2, width, height)


class Picture:
    """A screenshot seen as the game's 640 x 480 picture: each logical pixel
    is the window pixel at its centre. What it shows was on the screen at
    some moment between taken_at and done_at (before and after the dump)."""

    def __init__(self, image, taken_at, done_at=None):
        self.image = image
        self.taken_at = taken_at
        self.done_at = taken_at if done_at is None else done_at
        self.rect = picture_rectangle(image.width, image.height)
        x0, y0, width, height = self.rect
        self._columns = [x0 + int((x + 0.5) * width / 640) for x in range(640)]
        self._rows = [y0 + int((y + 0.5) * height / 480) for y in range(480)]

    def rgb(self, x, y):
        if not (0 <= x < 640 and 0 <= y < 480):
            raise HarnessError(f"logical pixel ({x}, {y}) lies outside the picture")
        return self.image.pixel(self._columns[x], self._rows[y])

    def all_pixels(self):
        """The whole picture as 480 rows of 640 colours."""
        return [[self.image.pixel(column, row) for column in self._columns] for row in self._rows]


def save_png(picture, path):
    """Writes the 640 x 480 picture as a PNG (for looking at a failure)."""
    import zlib
    rows = b"".join(b"\x00" + bytes(channel for colour in row for channel in colour)
                    for row in picture.all_pixels())

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 640, 480, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# ---- colours and the font ---------------------------------------------------


def level8(level6):
    """A 6-bit VGA level as the 8-bit level on screen (level * 255 / 63, rounded)."""
    return (level6 * 255 + 31) // 63


def rgb6(red, green, blue):
    return (level8(red), level8(green), level8(blue))


STANDARD_PALETTE = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
    (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21),
    (63, 63, 63)]
# After start-up attribute 0 is white and attribute 15 dark red.
GAME_PALETTE = [rgb6(*entry) for entry in STANDARD_PALETTE]
GAME_PALETTE[0] = rgb6(63, 63, 63)
GAME_PALETTE[15] = rgb6(20, 0, 0)
WHITE = GAME_PALETTE[0]
DARK_RED = GAME_PALETTE[15]
BLACK = (0, 0, 0)


def colour_name(rgb):
    for attribute, entry in enumerate(GAME_PALETTE):
        if entry == rgb:
            return f"attribute {attribute} {rgb}"
    return f"{rgb}"


_font = None


def font():
    """The 256 glyphs the program ships: 16 rows each, MSB = left pixel."""
    global _font
    if _font is None:
        if not os.path.exists(FONT_PATH):
            raise HarnessError(f"the font {FONT_PATH} does not exist")
        glyphs = []
        with open(FONT_PATH) as source:
            for line in source:
                match = re.match(r"\s*\{([^}]*)\}", line)
                if match:
                    rows = [int(value, 16) for value in match.group(1).split(",") if value.strip()]
                    if len(rows) != 16:
                        raise HarnessError(f"a glyph of {len(rows)} rows in {FONT_PATH}")
                    glyphs.append(rows)
        if len(glyphs) != 256:
            raise HarnessError(f"{FONT_PATH} holds {len(glyphs)} glyphs, not 256")
        _font = glyphs
    return _font


def cell_matches(picture, row, column, code, foreground=DARK_RED, background=WHITE):
    """True when text cell (row, column), 1-based, shows character code."""
    glyph = font()[code]
    left = 8 * (column - 1)
    top = 16 * (row - 1)
    for y in range(16):
        bits = glyph[y]
        for x in range(8):
            wanted = foreground if bits & (0x80 >> x) else background
            if picture.rgb(left + x, top + y) != wanted:
                return False
    return True


_glyph_index = None


def read_cell(picture, row, column, foreground=DARK_RED, background=WHITE):
    """The character code a cell shows in these colours, or None."""
    global _glyph_index
    if _glyph_index is None:
        _glyph_index = {}
        # Among look-alikes (the blank of 0, 32 and 255) printable ASCII wins,
        # then the lowest code.
        for code in list(range(255, 126, -1)) + list(range(31, -1, -1)) + list(range(126, 31, -1)):
            _glyph_index[tuple(font()[code])] = code
    left = 8 * (column - 1)
    top = 16 * (row - 1)
    rows = []
    for y in range(16):
        bits = 0
        for x in range(8):
            colour = picture.rgb(left + x, top + y)
            if colour == foreground:
                bits |= 0x80 >> x
            elif colour != background:
                return None
        rows.append(bits)
    return _glyph_index.get(tuple(rows))


def read_text(picture, row, column, length, **colours):
    """The text of length cells as a cp437 string ('?' for a cell that is no glyph)."""
    codes = [read_cell(picture, row, column + i, **colours) for i in range(length)]
    return "".join("?" if code is None else bytes([code]).decode("cp437") for code in codes)


def text_mismatches(picture, row, column, text, **colours):
    """The cells of a cp437 text that do not show it: list of (column, expected, seen)."""
    wrong = []
    for i, code in enumerate(text.encode("cp437")):
        if not cell_matches(picture, row, column + i, code, **colours):
            seen = read_cell(picture, row, column + i, **colours)
            wrong.append((column + i, bytes([code]).decode("cp437"),
                          "?" if seen is None else bytes([seen]).decode("cp437")))
    return wrong


# ---- the game ---------------------------------------------------------------

TITLE_TEXTS = [
    (5, 33, "Z I R K   1 . 0"),
    (7, 30, "DAS TORKELWEG - SPIEL"),
    (21, 16, "Spiel starten:         <ENTER>  - Taste drücken"),
    (23, 16, "Erläuterungen:         <F1>     - Taste drücken"),
    (25, 16, "Herstellerinformation: <F2>     - Taste drücken"),
    (27, 16, "Programm beenden:      <ESCAPE> - Taste drücken"),
]
CREDIT_ROW, CREDIT_COLUMN, CREDIT_LENGTH = 11, 25, 32


def title_mismatches(picture):
    """What differs from the title screen: a list of readable findings."""
    findings = []
    for row, column, text in TITLE_TEXTS:
        wrong = text_mismatches(picture, row, column, text)
        if wrong:
            findings.append(f"row {row}: expected {text!r} from column {column}, "
                            f"shows {read_text(picture, row, column, len(text))!r}")
    credit = read_text(picture, CREDIT_ROW, CREDIT_COLUMN, CREDIT_LENGTH)
    if "?" in credit or not credit.strip() or credit[0] == " " or credit[-1] == " ":
        findings.append(f"row 11: the 32-character credit line from column 25 shows {credit!r}")
    return findings


class Game:
    """One run of the zirk binary on an X server."""

    def __init__(self, xserver, binary=None, audio="disk", workdir=None, extra_env=None, arguments=()):
        self.xserver = xserver
        self.arguments = list(arguments)
        self.binary = binary or zirk_binary()
        self.audio = audio
        self.scratch = make_scratch("zirk-e2e-run-")
        self.workdir = workdir or os.path.join(self.scratch, "work")
        os.makedirs(self.workdir, exist_ok=True)
        self.sound_path = os.path.join(self.scratch, "sound.fifo")
        self.capture = None
        self.stdout_path = os.path.join(self.scratch, "stdout.txt")
        self.stderr_path = os.path.join(self.scratch, "stderr.txt")
        self.extra_env = extra_env or {}
        self.process = None
        self.window = None
        self.started_at = None
        # What the test did to the program last (keys, the close button, a
        # signal), for the message of a failure.
        self.sent = deque(maxlen=24)

    # -- life cycle

    def launch_environment(self):
        """The environment a run starts in; begins the sound capture."""
        env = self.xserver.env()
        if self.audio is not None:
            env["SDL_AUDIODRIVER"] = self.audio
        if self.audio == "disk":
            env["SDL_DISKAUDIOFILE"] = self.sound_path
            self.capture = SoundCapture(self.sound_path)
        # Settings and screenshots stay in the run's scratch directory.
        env["XDG_CONFIG_HOME"] = os.path.join(self.scratch, "config")
        env["XDG_DATA_HOME"] = os.path.join(self.scratch, "data")
        env.update(self.extra_env)
        return env

    def start(self):
        env = self.launch_environment()
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = start_process([self.binary, *self.arguments], cwd=self.workdir, env=env,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.started_at = time.monotonic()
        return self

    def stop(self):
        stop_process(self.process)

    def cleanup(self):
        self.stop()
        if self.capture is not None:
            self.capture.close()
        remove_scratch(self.scratch)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stderr_text(self):
        with open(self.stderr_path, "rb") as err:
            return err.read().decode("utf-8", errors="replace")

    def wait_exit(self, timeout=5.0):
        """The exit status; fails when the program is still running then."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"zirk did not end within {timeout} s; {self.last_doings()}") from None

    def assert_exit(self, expected=0, timeout=5.0):
        """Waits for the end and fails unless its status is expected; the
        failure names the program's stderr and what was sent to it last."""
        status = self.wait_exit(timeout)
        if status != expected:
            raise HarnessError(f"zirk ended with status {status}, expected {expected}; {self.last_doings()}")
        return status

    def last_doings(self):
        return f"stderr {self.stderr_text().strip()!r}; sent last: {list(self.sent)}"

    def _check_running(self, doing):
        if not self.running():
            raise HarnessError(f"zirk ended (status {self.process.poll()}) while {doing}; "
                               f"stderr: {self.stderr_text().strip()!r}")

    # -- the window

    def find_window(self, timeout=10.0):
        """The game's window id, once it is viewable."""
        deadline = time.monotonic() + timeout
        env = self.xserver.env()
        seen = {}
        while time.monotonic() < deadline:
            self._check_running("waiting for its window")
            for arguments in (["xdotool", "search", "--pid", str(self.process.pid)],
                              ["xdotool", "search", "--name", "^ZIRK"]):
                result = run_tool(arguments, env=env, check=False)
                for line in result.stdout.split():
                    window = int(line)
                    # By its name it may be another game's window on the
                    # same server (one a failed test left running).
                    if arguments[2] == "--name" and self._window_pid(window) not in (None, self.process.pid):
                        continue
                    seen[window] = self._map_state(window)
                    if seen[window] == "IsViewable":
                        self.window = window
                        return window
            time.sleep(0.05)
        raise HarnessError(f"no viewable zirk window appeared within {timeout} s (windows seen: {seen})")

    def _window_pid(self, window):
        result = run_tool(["xdotool", "getwindowpid", str(window)], env=self.xserver.env(), check=False)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else None

    def _map_state(self, window):
        result = run_tool(["xwininfo", "-id", hex(window)], env=self.xserver.env(), check=False)
        match = re.search(r"Map State:\s+(\w+)", result.stdout)
        return match.group(1) if match else result.stderr.strip()

    def geometry(self):
        """(x, y, width, height) of the window."""
        result = run_tool(["xwininfo", "-id", hex(self.window)], env=self.xserver.env())
        values = {}
        for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"),
                          ("Width", "width"), ("Height", "height")):
            match = re.search(rf"{key}:\s+(-?\d+)", result.stdout)
            if not match:
                raise HarnessError(f"xwininfo gave no {key}")
            values[name] = int(match.group(1))
        return values["x"], values["y"], values["width"], values["height"]

    def focused_window(self):
        result = run_tool(["xdotool", "getwindowfocus"], env=self.xserver.env(), check=False)
        return result.stdout.strip()

    def focus(self, timeout=20.0):
        """Gives the window the keyboard focus and returns once the X server
        says it has it; asks again while the window is not yet viewable or
        the focus went elsewhere (a window manager or SDL mapping the
        window anew)."""
        env = self.xserver.env()
        deadline = time.monotonic() + timeout
        state = None
        while True:
            self._check_running("the window was to take the focus")
            state = self._map_state(self.window)
            if state == "IsViewable":
                if self.xserver.window_manager:
                    run_tool(["xdotool", "windowactivate", str(self.window)], env=env, check=False)
                run_tool(["xdotool", "windowfocus", str(self.window)], env=env, check=False)
                if self.focused_window() == str(self.window):
                    return
            if time.monotonic() > deadline:
                raise HarnessError(f"the window did not take the focus within {timeout} s (map state "
                                   f"{state}, focus on {self.focused_window()})")
            time.sleep(0.02)

    def ensure_focus(self):
        if self.focused_window() != str(self.window):
            self.focus()

    def keys(self, *names, delay_ms=60):
        """Types keys (xdotool key names) into the focused window, spaced by
        delay_ms (under 5 ms apart SDL would take a key for a repeat)."""
        if not names:
            return
        self._check_running(f"keys {names} were to be typed")
        self.ensure_focus()
        self.sent.extend(names)
        timeout = 5.0 + len(names) * delay_ms / 1000.0 * 2
        run_tool(["xdotool", "key", "--delay", str(delay_ms), *names], env=self.xserver.env(),
                 timeout=timeout)

    def screenshot(self):
        """The window as the game's picture (taken_at: time before the dump)."""
        self._check_running("a screenshot was to be taken")
        taken_at = time.monotonic()
        arguments = ["xwd", "-id", hex(self.window), "-silent"]
        result = run_tool(arguments, env=self.xserver.env(), binary_output=True, timeout=10, check=False)
        if result.returncode != 0 and b"BadWindow" in result.stderr:
            # SDL makes a new X window when a renderer needs one of another
            # kind: the game's window is the new one.
            self.find_window()
            taken_at = time.monotonic()
            arguments = ["xwd", "-id", hex(self.window), "-silent"]
            result = run_tool(arguments, env=self.xserver.env(), binary_output=True, timeout=10, check=False)
        if result.returncode != 0:
            raise HarnessError(f"{' '.join(arguments)} failed with status {result.returncode}: "
                               f"{result.stderr.decode(errors='replace').strip()}")
        return Picture(WindowImage(result.stdout), taken_at, time.monotonic())

    def wait_for(self, predicate, what, timeout=10.0, interval=0.02, since=None):
        """Screenshots until predicate(picture) holds; returns (picture,
        time of the last screenshot that did not show it, or since (a
        moment known to come before it) when the first one shows it)."""
        deadline = time.monotonic() + timeout
        before = time.monotonic() if since is None else since
        last = None
        while True:
            picture = self.screenshot()
            if predicate(picture):
                return picture, before
            before = picture.taken_at
            last = picture
            if time.monotonic() > deadline:
                break
            time.sleep(interval)
        detail = ""
        if last is not None:
            if hasattr(predicate, "describe"):
                detail = ": " + predicate.describe(last)
            # Kept for a look at what the window showed instead.
            handle, path = tempfile.mkstemp(prefix="zirk-e2e-failure-", suffix=".png")
            os.close(handle)
            save_png(last, path)
            detail += f" (last screenshot: {path})"
        raise HarnessError(f"the window did not show {what} within {timeout} s{detail}")

    def close_window(self):
        """Presses the window's close button: WM_DELETE_WINDOW, as a window
        manager sends it."""
        self.sent.append("close button")
        run_tool([sys.executable, os.path.abspath(__file__), "close-window", self.xserver.display,
                  str(self.window)], timeout=10)

    def sound(self):
        """What the game has sounded so far, on one time line from the
        capture's start (an empty sound without the disk driver)."""
        if self.capture is None:
            return Sound(array("h"))
        return Sound(self.capture.samples())


def start_game(add_cleanup, xserver, **options):
    """Starts zirk with its window found and focused and the title screen
    drawn; add_cleanup (a test's addCleanup or a class's addClassCleanup)
    ends it whatever happens."""
    game = Game(xserver, **options)
    add_cleanup(game.cleanup)
    game.start()
    game.find_window()
    game.wait_for(title_shown, "the title screen")
    game.focus()
    return game


def start_game_for_keys(add_cleanup, xserver, **options):
    """As start_game, for tests about what follows the title screen: waits
    only until the window shows a picture, so that a fault of the first
    title picture is reported by the title tests alone."""
    game = Game(xserver, **options)
    add_cleanup(game.cleanup)
    game.start()
    game.find_window()
    game.wait_for(picture_drawn, "a picture")
    game.focus()
    return game


class ExitTiming:
    """How long a level's exit held the game, from the exit move's arrival
    to the next level's first picture, as bounds the screenshots leave."""

    def __init__(self, picture, arrived_after, arrived_before, shown_after):
        self.picture = picture  # the first picture of the next level
        self.arrived_after = arrived_after
        self.arrived_before = arrived_before
        self.shortest = shown_after - arrived_before
        self.longest = picture.done_at - arrived_after

    @property
    def arrived(self):
        return (self.arrived_after + self.arrived_before) / 2

    def __repr__(self):
        return f"held {self.shortest:.3f} to {self.longest:.3f} s"


def time_the_exit(game, maze, exit_move, next_level_shown, timeout=6.0):
    """Types the exit move from the level's last cell and waits for the next
    level. The move has arrived once the marker has left the last cell (its
    ring stays), before the click, the level's time and the tune."""
    last = (maze.columns, maze.entrance_row)

    def left(picture):
        return not maze.trail_findings(picture, *last)

    left.describe = lambda picture: "; ".join(maze.trail_findings(picture, *last))
    sent = time.monotonic()
    game.keys(exit_move)
    erased, after = game.wait_for(left, f"level {maze.level}'s last cell left", timeout=timeout, interval=0.005,
                                  since=sent)
    picture, shown_after = game.wait_for(next_level_shown, f"the level after level {maze.level}", timeout=timeout,
                                         interval=0.005, since=erased.taken_at)
    return ExitTiming(picture, after, erased.done_at, shown_after)


def picture_drawn(picture):
    points = [(0, 0), (639, 0), (0, 479), (639, 479), (320, 240)]
    return any(picture.rgb(x, y) != BLACK for x, y in points)


def shipped_help_first_line():
    """Row 1 of the help page the build puts into ../share/zirk beside bin/zirk."""
    shipped = os.path.join(os.path.dirname(os.path.dirname(zirk_binary())), "share", "zirk", "hilfe.dat")
    with open(shipped, "rb") as page:
        return page.read().split(b"\r", 1)[0].replace(b"\x00", b"").decode("cp437")[:80].ljust(80)


def title_stray_pixels(picture):
    """Pixels of a title screen that are neither white background nor the
    dark red of a glyph inside one of its texts' cells: (x, y, colour)."""
    cells = set()
    for row, column, text in TITLE_TEXTS:
        cells.update((row, column + i) for i in range(len(text)))
    cells.update((CREDIT_ROW, CREDIT_COLUMN + i) for i in range(CREDIT_LENGTH))
    stray = []
    for y, row in enumerate(picture.all_pixels()):
        for x, colour in enumerate(row):
            if colour != WHITE and not (colour == DARK_RED and (y // 16 + 1, x // 8 + 1) in cells):
                stray.append((x, y, colour))
    return stray


def title_shown(picture):
    return not title_mismatches(picture)


title_shown.describe = lambda picture: "; ".join(title_mismatches(picture))


def shared_xserver(test_class, **options):
    """One X server for a test class, stopped by the class cleanup."""
    xserver = XServer(**options)
    test_class.addClassCleanup(xserver.stop)
    return xserver.start()


# ---- sound ------------------------------------------------------------------

SAMPLE_RATE = 48000
SPEAKER_CLOCK_HZ = 1193180
UNIT_SECONDS = 65536 / (SPEAKER_CLOCK_HZ * 22)


def units_to_samples(units):
    return round(units * UNIT_SECONDS * SAMPLE_RATE)


class Tone:
    def __init__(self, start, length, frequency):
        self.start = start  # samples from the start of the capture
        self.length = length  # samples
        self.frequency = frequency  # Hz from zero crossings, 0 when it could not be measured

    @property
    def start_seconds(self):
        return self.start / SAMPLE_RATE

    @property
    def length_ms(self):
        return self.length * 1000 / SAMPLE_RATE

    def __repr__(self):
        return f"Tone(at {self.start_seconds:.3f} s, {self.length_ms:.1f} ms, {self.frequency:.1f} Hz)"


def read_samples(path):
    """The capture of SDL's disk driver: raw signed 16-bit little-endian mono."""
    samples = array("h")
    if os.path.exists(path):
        with open(path, "rb") as capture:
            data = capture.read()
        samples.frombytes(data[:len(data) // 2 * 2])
        if sys.byteorder == "big":
            samples.byteswap()
    return samples


class Sound:
    """A capture split into tones: runs of non-zero samples, split where at
    least min_silence zero samples (1 ms) lie between them. The speaker
    model's silence is exactly 0."""

    def __init__(self, samples, min_silence=48):
        self.samples = samples
        data = samples.tobytes()
        if sys.byteorder == "big":
            swapped = array("h", samples)
            swapped.byteswap()
            data = swapped.tobytes()
        silences = []
        for match in re.finditer(rb"(?:\x00\x00){%d,}" % min_silence, data):
            # A match may begin on the zero high byte of a sample before it.
            start = (match.start() + 1) // 2
            end = match.end() // 2
            if end - start >= min_silence:
                silences.append((start, end))
        self.tones = []
        position = 0
        for start, end in silences + [(len(samples), len(samples))]:
            if start > position:
                tone = self.measure(position, start)
                if tone.length > 0:  # a stretch of zeros too short to count as silence
                    self.tones.append(tone)
            position = end

    def measure(self, start, end):
        """The tone in samples start..end: its non-zero extent and its
        frequency from the zero crossings, interpolated between samples."""
        samples = self.samples
        while start < end and samples[start] == 0:
            start += 1
        while end > start and samples[end - 1] == 0:
            end -= 1
        crossings = []
        previous = None
        for i in range(start, end):
            value = samples[i]
            if value == 0:
                continue
            if previous is not None and (value > 0) != (previous[1] > 0):
                j, before = previous
                crossings.append(j + (i - j) * before / (before - value))
            previous = (i, value)
        frequency = 0.0
        if len(crossings) >= 2 and crossings[-1] > crossings[0]:
            frequency = (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / SAMPLE_RATE)
        return Tone(start, end - start, frequency)

    def split(self, tone, at):
        """A tone that is two queued tones back to back, split after at samples."""
        return self.measure(tone.start, tone.start + at), self.measure(tone.start + at, tone.start + tone.length)


def read_sound(path):
    return Sound(read_samples(path))


class SoundCapture:
    """The disk driver's output read from a FIFO as it is written.

    The game opens its audio device only while something sounds and closes
    it after a few seconds of silence; each opening writes a new stream from
    its first sample. The reader keeps the FIFO open for reading and writing
    itself, so that the game's opening never waits for it and its writes
    never find the FIFO without a reader. While the device is open the driver
    writes a buffer every 10 ms (silence as zeros), so a pause of more than
    GAP seconds in the data is the device closed; the next data is a new
    opening. samples() lays the openings on one time line from the first
    one's start: each at the time its first data came, or right after the
    one before where that is later (the driver runs a little slower than
    the wall clock).
    """

    GAP = 0.15

    def __init__(self, path):
        os.mkfifo(path)
        self.path = path
        self.fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
        self.lock = threading.Lock()
        self.openings = []  # [monotonic time of its first data, bytearray]
        self.last_data = None
        self.paused = threading.Event()
        self.stopped = threading.Event()
        self.passes = 0
        self.thread = threading.Thread(target=self._read, name="sound capture", daemon=True)
        self.thread.start()

    def _read(self):
        poller = select.poll()
        poller.register(self.fd, select.POLLIN)
        while not self.stopped.is_set():
            if self.paused.is_set():
                time.sleep(0.01)
                continue
            ready = poller.poll(10)
            now = time.monotonic()
            with self.lock:
                while ready:
                    try:
                        data = os.read(self.fd, 1 << 16)
                    except BlockingIOError:
                        break
                    if not data:
                        break
                    if self.last_data is None or now - self.last_data > self.GAP:
                        self.openings.append([now, bytearray()])
                    self.openings[-1][1] += data
                    self.last_data = now
                self.passes += 1

    def pause(self):
        """Stops reading: the FIFO fills and the game's audio thread blocks
        in its next write, as with a sound server that stopped answering."""
        self.paused.set()

    def resume(self):
        self.paused.clear()

    def full(self):
        """True once the FIFO has no room left for one more buffer of the
        driver (480 frames): its writer is blocked."""
        room = fcntl.fcntl(self.fd, fcntl.F_GETPIPE_SZ)
        waiting = array("i", [0])
        fcntl.ioctl(self.fd, termios.FIONREAD, waiting)
        return room - waiting[0] < 960

    def last_data_time(self):
        with self.lock:
            return self.last_data

    def opening_times(self):
        with self.lock:
            return [at for at, _ in self.openings]

    def samples(self):
        """The openings on one time line, 16-bit mono samples; waits for one
        more pass of the reader so that what was written is in."""
        with self.lock:
            seen = self.passes
        deadline = time.monotonic() + 1.0
        while not self.paused.is_set() and self.thread.is_alive() and time.monotonic() < deadline:
            with self.lock:
                if self.passes >= seen + 2:
                    break
            time.sleep(0.005)
        with self.lock:
            openings = [(at, bytes(data)) for at, data in self.openings]
        samples = array("h")
        for at, data in openings:
            offset = round((at - openings[0][0]) * SAMPLE_RATE)
            if offset > len(samples):
                samples.extend(array("h", bytes(2 * (offset - len(samples)))))
            chunk = array("h")
            chunk.frombytes(data[:len(data) // 2 * 2])
            if sys.byteorder == "big":
                chunk.byteswap()
            samples.extend(chunk)
        return samples

    def close(self):
        self.stopped.set()
        self.thread.join(timeout=2)
        try:
            os.close(self.fd)
        except OSError:
            pass


# ---- the mazes of the first game --------------------------------------------

PLAYFIELD_LEFT, PLAYFIELD_TOP, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT = 20, 10, 600, 420
LEVEL_COLOURS = [13, 3, 1, 2, 12, 5, 4, 15]
CELL_WIDTHS = [120, 100, 85, 60, 54, 48, 40, 30]
CELL_HEIGHTS = [140, 100, 84, 60, 60, 48, 42, 35]
DIRECTIONS = {"Right": (1, 0), "Down": (0, 1), "Left": (-1, 0), "Up": (0, -1)}


def single(value):
    """value rounded to single precision."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


class Maze:
    def __init__(self, level, columns, rows, entrance_row):
        self.level = level
        self.columns = columns
        self.rows = rows
        self.entrance_row = entrance_row
        self.east = {}
        self.south = {}
        self.cell_width = single(PLAYFIELD_WIDTH / columns)
        self.cell_height = single(PLAYFIELD_HEIGHT / rows)
        self.colour = LEVEL_COLOURS[level - 1]
        # markerFactor (single 0.3) times the smaller cell side, in single
        # precision, rounded to whole pixels by the circle drawing.
        self.radius = round(single(single(0.3) * min(self.cell_width, self.cell_height)))

    def line_x(self, x):
        return round(PLAYFIELD_LEFT + x * self.cell_width)

    def line_y(self, y):
        return round(PLAYFIELD_TOP + y * self.cell_height)

    def centre(self, column, row):
        return (round(PLAYFIELD_LEFT + (column - 0.5) * self.cell_width),
                round(PLAYFIELD_TOP + (row - 0.5) * self.cell_height))

    def passage_open(self, column, row, direction):
        """The player run's passage test for a move from (column, row)."""
        if direction == "Right":
            return self.east[column, row]
        if direction == "Left":
            return self.east[column - 1, row]
        if direction == "Down":
            return self.south[column, row]
        return self.south[column, row - 1]

    def solve(self):
        """The moves from the start cell out through the exit (BFS)."""
        start = (1, self.entrance_row)
        goal = (self.columns + 1, self.entrance_row)
        came_from = {start: None}
        queue = deque([start])
        while queue:
            cell = queue.popleft()
            if cell == goal:
                break
            if cell[0] > self.columns:
                continue
            for direction, (dx, dy) in DIRECTIONS.items():
                if not self.passage_open(cell[0], cell[1], direction):
                    continue
                neighbour = (cell[0] + dx, cell[1] + dy)
                if neighbour not in came_from:
                    came_from[neighbour] = (cell, direction)
                    queue.append(neighbour)
        if goal not in came_from:
            raise HarnessError(f"level {self.level}: the maze has no way to the exit")
        moves = []
        cell = goal
        while came_from[cell] is not None:
            cell, direction = came_from[cell]
            moves.append(direction)
        return moves[::-1]

    def wall_findings(self, picture):
        """Every interior and frame wall checked at its middle: a line in the
        level's colour where the grid has a wall, background where it is open."""
        findings = []
        wall = GAME_PALETTE[self.colour]
        for x in range(0, self.columns + 1):
            for y in range(1, self.rows + 1):
                # The east wall of (x, y) on line px(x), between the row lines.
                middle = (self.line_y(y - 1) + self.line_y(y)) // 2
                seen = picture.rgb(self.line_x(x), middle)
                expected = WHITE if self.east[x, y] else wall
                if seen != expected:
                    findings.append(f"east wall of cell ({x}, {y}) at ({self.line_x(x)}, {middle}): "
                                    f"expected {colour_name(expected)}, saw {colour_name(seen)}")
        for x in range(1, self.columns + 1):
            for y in range(0, self.rows + 1):
                middle = (self.line_x(x - 1) + self.line_x(x)) // 2
                seen = picture.rgb(middle, self.line_y(y))
                expected = WHITE if self.south[x, y] else wall
                if seen != expected:
                    findings.append(f"south wall of cell ({x}, {y}) at ({middle}, {self.line_y(y)}): "
                                    f"expected {colour_name(expected)}, saw {colour_name(seen)}")
        return findings

    def marker_findings(self, picture, column, row):
        """The disc in the level's colour centred in cell (column, row)."""
        cx, cy = self.centre(column, row)
        colour = GAME_PALETTE[self.colour]
        findings = []
        inside = [(0, 0), (self.radius - 2, 0), (-(self.radius - 2), 0), (0, self.radius - 2),
                  (0, -(self.radius - 2))]
        for dx, dy in inside:
            seen = picture.rgb(cx + dx, cy + dy)
            if seen != colour:
                findings.append(f"level {self.level}: marker in cell ({column}, {row}) should cover "
                                f"({cx + dx}, {cy + dy}) in {colour_name(colour)}, saw {colour_name(seen)}")
        if findings:
            return findings
        # Through its centre the disc reaches exactly its radius each way.
        reach = {}
        for name, (dx, dy) in (("right", (1, 0)), ("left", (-1, 0)), ("down", (0, 1)), ("up", (0, -1))):
            steps = 0
            while steps <= self.radius + 3 and picture.rgb(cx + dx * (steps + 1), cy + dy * (steps + 1)) == colour:
                steps += 1
            reach[name] = steps
        if set(reach.values()) != {self.radius}:
            findings.append(f"level {self.level}: marker in cell ({column}, {row}) around ({cx}, {cy}) "
                            f"reaches {reach}, expected {self.radius} each way")
        return findings

    def trail_findings(self, picture, column, row):
        """A cell the marker has left: white inside, a ring in the level's colour."""
        cx, cy = self.centre(column, row)
        findings = []
        seen = picture.rgb(cx, cy)
        if seen != WHITE:
            findings.append(f"level {self.level}: left cell ({column}, {row}) should be white at its "
                            f"centre ({cx}, {cy}), saw {colour_name(seen)}")
        ring = picture.rgb(cx + self.radius, cy)
        if ring != GAME_PALETTE[self.colour]:
            findings.append(f"level {self.level}: left cell ({column}, {row}) should keep a ring at "
                            f"({cx + self.radius}, {cy}), saw {colour_name(ring)}")
        return findings


def first_game_mazes():
    """The eight mazes of the first game after start, from the dump tool."""
    result = run_tool([maze_dump_binary()], timeout=20)
    mazes = []
    maze = None
    for line in result.stdout.splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "maze":
            maze = Maze(*map(int, parts[1:5]))
            mazes.append(maze)
        elif parts[0] in ("east", "south"):
            y = int(parts[1])
            flags = maze.east if parts[0] == "east" else maze.south
            for x, digit in enumerate(parts[2]):
                flags[x, y] = digit == "1"
    if len(mazes) != 8:
        raise HarnessError(f"the maze dump gave {len(mazes)} mazes, not 8")
    return mazes


# ---- the level strip ---------------------------------------------------------


def strip_box_inner_pixel(level):
    """A pixel inside box n of the level strip, outside its clock field."""
    return (80 * (level - 1) + 21, 445)


def strip_box_outline_pixel(level):
    """A pixel on the left edge of box n."""
    return (80 * (level - 1) + 20, 455)


def play_first_game(game):
    """Enter on the title, then each level of the first game, once its start
    is shown, by a blocked move, an ignored key and the way out."""
    game.keys("Return")
    for maze in first_game_mazes():
        def level_started(picture, maze=maze):
            return (picture.rgb(*strip_box_inner_pixel(maze.level)) == GAME_PALETTE[maze.colour]
                    and picture.rgb(*maze.centre(1, maze.entrance_row)) == GAME_PALETTE[maze.colour])

        game.wait_for(level_started, f"level {maze.level}", timeout=20)
        game.keys("Left", "a", *maze.solve(), delay_ms=20)


def clock_field(picture, level):
    """The four cells of a level's clock field (row 29, column 10 n - 6)."""
    return read_text(picture, 29, 10 * level - 6, 4)


# ---- the close button, without a window manager -----------------------------


def send_delete_window(display_name, window):
    """Sends WM_PROTOCOLS / WM_DELETE_WINDOW to a window, as a window
    manager does when its close button is pressed."""
    library = ctypes.util.find_library("X11") or "libX11.so.6"
    x11 = ctypes.cdll.LoadLibrary(library)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise HarnessError(f"cannot open display {display_name}")
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise HarnessError("XSendEvent failed")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "close-window":
        send_delete_window(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit("usage: harness.py close-window DISPLAY WINDOW")
