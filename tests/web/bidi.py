# SPDX-License-Identifier: GPL-2.0-or-later
"""A headless Firefox driven over WebDriver BiDi on its remote port.

The same few calls as cdp.Browser (open_page, viewport, navigate, evaluate,
wait_for_js, key, console_messages, screenshot, close), so that a test runs
in either engine. The WebSocket under it is written out here: Python's own
library has none, and the tests need no package beyond it.
"""
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time

from cdp import PROBE_SOURCE, BrowserError, wait_until

# The profile's settings: no network of its own, no first-run pages, sound
# allowed without a gesture's prompt.
PREFERENCES = {
    "app.update.enabled": False,
    "app.update.auto": False,
    "browser.shell.checkDefaultBrowser": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "extensions.update.enabled": False,
    "media.autoplay.default": 0,
    "remote.prefs.recommended": True,
    # A machine with no sound device: the mock device keeps the audio graph
    # running, as a real one would.
    "media.cubeb.force_mock_context": True,
}

# WebDriver's code points for the keys the tests press.
SPECIAL_KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "F1": "\ue031", "F2": "\ue032", "F3": "\ue033",
                "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
                "Tab": "\ue004", "Backspace": "\ue003"}


def firefox_binary():
    path = shutil.which("firefox-esr") or shutil.which("firefox")
    if not path:
        raise BrowserError("no firefox-esr found (scripts/setup-debian web installs it)")
    return path


class WebSocket:
    """A client's end of RFC 6455: text frames out (masked), frames in."""

    def __init__(self, host, port, path, timeout):
        self.socket = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.socket.sendall(request.encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            chunk = self.socket.recv(4096)
            if not chunk:
                raise BrowserError(f"the WebSocket handshake was cut: {reply!r}")
            reply += chunk
        head, self.buffer = reply.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            raise BrowserError(f"no WebSocket: {head.decode(errors='replace')}")
        self.socket.settimeout(None)
        self.lock = threading.Lock()

    def _exactly(self, count):
        while len(self.buffer) < count:
            chunk = self.socket.recv(1 << 16)
            if not chunk:
                raise EOFError
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        length = len(payload)
        if length < 126:
            header += bytes([0x80 | length])
        elif length < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", length)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", length)
        mask = os.urandom(4)
        masked = bytes(byte ^ mask[i % 4] for i, byte in enumerate(payload))
        with self.lock:
            self.socket.sendall(header + mask + masked)

    def send_text(self, text):
        self._send_frame(0x1, text.encode())

    def receive_text(self):
        """The next whole text message; None when the other end closed."""
        parts = []
        while True:
            first, second = self._exactly(2)
            opcode, length = first & 0x0F, second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._exactly(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._exactly(8))[0]
            mask = self._exactly(4) if second & 0x80 else None
            payload = self._exactly(length)
            if mask:
                payload = bytes(byte ^ mask[i % 4] for i, byte in enumerate(payload))
            if opcode == 0x8:
                return None
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                parts.append(payload)
                if first & 0x80:
                    return b"".join(parts).decode()

    def close(self):
        try:
            self._send_frame(0x8, b"")
        except OSError:
            pass
        self.socket.close()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def remote_value(value):
    """A BiDi RemoteValue as Python's own."""
    kind = value.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return value["value"]
    if kind == "number":
        number = value["value"]
        if isinstance(number, str):  # NaN, -0, Infinity
            return float(number.replace("Infinity", "inf"))
        return number
    if kind == "array":
        return [remote_value(item) for item in value.get("value", [])]
    if kind == "object":
        return {key if isinstance(key, str) else remote_value(key): remote_value(item)
                for key, item in value.get("value", [])}
    return value.get("value")


class Browser:
    engine = "firefox"

    def __init__(self, width=1280, height=960, start_timeout=60.0):
        self.profile = tempfile.mkdtemp(prefix="zirk-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for name, value in PREFERENCES.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        port = free_port()
        environment = dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1")
        self.process = subprocess.Popen(
            [firefox_binary(), "--headless", f"--remote-debugging-port={port}", "--profile", self.profile,
             "--no-remote", f"--width={width}", f"--height={height}", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment)
        self._stderr_lines = []
        self._listening = threading.Event()
        threading.Thread(target=self._read_stderr, daemon=True).start()
        if not self._listening.wait(start_timeout):
            self.process.kill()
            raise BrowserError(f"firefox did not open its remote port in {start_timeout} s: {self.stderr_tail()}")
        self.socket = WebSocket("127.0.0.1", port, "/session", start_timeout)
        self._next_id = 0
        self._replies = {}
        self._events = []
        self._condition = threading.Condition()
        self._closed = False
        threading.Thread(target=self._read_loop, daemon=True).start()
        self.send("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})
        self.context = None

    def _read_stderr(self):
        for line in self.process.stderr:
            text = line.decode(errors="replace").rstrip()
            self._stderr_lines.append(text)
            if "WebDriver BiDi listening on" in text:
                self._listening.set()

    def stderr_tail(self):
        return "\n".join(self._stderr_lines[-10:])

    def _read_loop(self):
        while True:
            try:
                text = self.socket.receive_text()
            except (OSError, EOFError):
                text = None
            if text is None:
                break
            message = json.loads(text)
            with self._condition:
                if message.get("type") in ("success", "error") and "id" in message:
                    self._replies[message["id"]] = message
                else:
                    self._events.append(message)
                self._condition.notify_all()
        with self._condition:
            self._closed = True
            self._condition.notify_all()

    def send(self, method, params=None, timeout=30.0):
        with self._condition:
            self._next_id += 1
            message_id = self._next_id
        self.socket.send_text(json.dumps({"id": message_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        with self._condition:
            while message_id not in self._replies:
                if self._closed:
                    raise BrowserError(f"the browser went away during {method}: {self.stderr_tail()}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(f"no answer to {method} in {timeout} s")
                self._condition.wait(left)
            reply = self._replies.pop(message_id)
        if reply["type"] == "error":
            raise BrowserError(f"{method}: {reply.get('error')}: {reply.get('message')}")
        return reply.get("result", {})

    def events(self, method=None):
        with self._condition:
            return [event for event in self._events if method is None or event.get("method") == method]

    # ---- one page

    def open_page(self):
        self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
        self.send("session.subscribe", {"events": ["log.entryAdded"]})
        self.send("script.addPreloadScript", {"functionDeclaration": "() => {\n" + PROBE_SOURCE + "\n}"})
        return self.context

    def add_preload(self, source):
        self.send("script.addPreloadScript", {"functionDeclaration": "() => {\n" + source + "\n}"})

    def viewport(self, width, height, scale=1, mobile=False):
        self.send("browsingContext.setViewport", {"context": self.context,
                                                  "viewport": {"width": width, "height": height},
                                                  "devicePixelRatio": scale})

    def navigate(self, url, timeout=30.0):
        self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"},
                  timeout=timeout)

    def evaluate(self, expression, timeout=30.0):
        result = self.send("script.evaluate", {"expression": expression, "target": {"context": self.context},
                                               "awaitPromise": True, "resultOwnership": "none"}, timeout=timeout)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise BrowserError(f"{expression}: {details.get('text')}")
        return remote_value(result["result"])

    def wait_until(self, condition, what, timeout=10.0, interval=0.01):
        return wait_until(condition, what, timeout, interval)

    def wait_for_js(self, expression, what, timeout=10.0):
        return self.wait_until(lambda: self.evaluate(expression), what, timeout)

    # ---- input

    def key(self, key, code=None, text=None, key_code=0, modifiers=0, location=0):
        """One press and release of a key by its name ("Enter", "a")."""
        value = SPECIAL_KEYS.get(key, key)
        if len(value) != 1:
            raise BrowserError(f"no WebDriver key for {key!r}")
        self.send("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": value},
                                                          {"type": "keyUp", "value": value}]}]})

    def pointer_move(self, x, y):
        self.send("input.performActions", {"context": self.context, "actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)}]}]})

    def screenshot(self):
        """The viewport as PNG bytes."""
        return base64.b64decode(self.send("browsingContext.captureScreenshot", {"context": self.context})["data"])

    # ---- the console

    def console_messages(self):
        """(level, text) of every console call and uncaught error so far, as cdp.Browser gives them."""
        messages = []
        for event in self.events("log.entryAdded"):
            entry = event["params"]
            if entry.get("type") == "console":
                level = entry.get("method", entry.get("level"))
                level = {"warn": "warning"}.get(level, level)
            else:
                level = "exception" if entry.get("level") == "error" else entry.get("level")
            messages.append((level, entry.get("text") or ""))
        return messages

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("browser.close", timeout=5)
            except BrowserError:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.socket.close()
        shutil.rmtree(self.profile, ignore_errors=True)
