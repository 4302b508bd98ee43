# SPDX-License-Identifier: GPL-2.0-or-later
"""A headless Chromium driven through the DevTools protocol over a pipe.

Chromium reads the protocol's messages from its file descriptor 3 and writes
its own to 4, each a JSON text ended by a NUL byte: no WebSocket and no
package beyond Python's own.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

# The tests' observer of the page (page_probe.js), given to every page
# before its own script runs.
PROBE_SOURCE = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_probe.js")).read()


def wait_until(condition, what, timeout=10.0, interval=0.01):
    """Polls condition() until it gives a true value and returns that; the
    timeout only bounds a hang. Both engines' clients wait through this."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise BrowserError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class BrowserError(AssertionError):
    pass


def chromium_binary():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no chromium found (scripts/setup-debian web installs it)")


class Browser:
    def __init__(self, width=1280, height=960, extra_arguments=()):
        self.profile = tempfile.mkdtemp(prefix="zirk-chromium-")
        arguments = [chromium_binary(), "--headless=new", "--remote-debugging-pipe",
                     f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
                     "--disable-extensions", "--disable-background-networking", "--disable-sync",
                     "--disable-component-update", "--mute-audio", f"--window-size={width},{height}",
                     "--disable-gpu", *extra_arguments]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        to_browser_read, self._write_fd = os.pipe()
        self._read_fd, from_browser_write = os.pipe()
        # The child sees the two pipe ends as its descriptors 3 and 4 (the
        # copies dup2 makes are inherited; every other descriptor of Python's
        # is closed on exec).
        def place_pipes():
            # Copies first: either end may itself be descriptor 3 or 4.
            reading, writing = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(reading, 3)
            os.dup2(writing, 4)
        self.process = subprocess.Popen(arguments + ["about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        preexec_fn=place_pipes, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._lock = threading.Lock()
        self._replies = {}
        self._events = []
        self._event_condition = threading.Condition()
        self._closed = False
        self._stderr_lines = []
        threading.Thread(target=self._read_loop, daemon=True).start()
        threading.Thread(target=self._read_stderr, daemon=True).start()
        self.session = None

    # ---- the protocol

    def _read_loop(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._read_fd, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                self._dispatch(json.loads(message))
        with self._event_condition:
            self._closed = True
            self._event_condition.notify_all()

    def _read_stderr(self):
        for line in self.process.stderr:
            self._stderr_lines.append(line.decode(errors="replace").rstrip())

    def _dispatch(self, message):
        with self._event_condition:
            if "id" in message:
                self._replies[message["id"]] = message
            else:
                self._events.append(message)
            self._event_condition.notify_all()

    def send(self, method, params=None, session=True, timeout=30.0):
        with self._lock:
            self._next_id += 1
            message_id = self._next_id
        message = {"id": message_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._write_fd, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._event_condition:
            while message_id not in self._replies:
                if self._closed:
                    raise BrowserError(f"the browser went away during {method}: {self.stderr_tail()}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(f"no answer to {method} in {timeout} s")
                self._event_condition.wait(left)
            reply = self._replies.pop(message_id)
        if "error" in reply:
            raise BrowserError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def events(self, method=None):
        with self._event_condition:
            return [event for event in self._events if method is None or event["method"] == method]

    def stderr_tail(self):
        return "\n".join(self._stderr_lines[-10:])

    # ---- one page

    def open_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE_SOURCE})
        return target

    def viewport(self, width, height, scale=1, mobile=False):
        """The page's size in CSS pixels, whatever the window's frame takes."""
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                          "deviceScaleFactor": scale, "mobile": mobile})

    def navigate(self, url, timeout=20.0):
        start = len(self.events("Page.loadEventFired"))
        self.send("Page.navigate", {"url": url})
        self.wait_until(lambda: len(self.events("Page.loadEventFired")) > start, "the page's load", timeout)

    def load_anew_by(self, expression, timeout=20.0):
        """Runs expression, which makes the page load its document anew (a
        reload, a button that reloads), just after this call's own answer,
        and waits for the new document's load."""
        start = len(self.events("Page.loadEventFired"))
        self.evaluate(f"setTimeout(() => {{ {expression}; }}, 0)")
        self.wait_until(lambda: len(self.events("Page.loadEventFired")) > start, "the page's new load", timeout)

    def evaluate(self, expression, timeout=30.0):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_until(self, condition, what, timeout=10.0, interval=0.01):
        return wait_until(condition, what, timeout, interval)

    def wait_for_js(self, expression, what, timeout=10.0):
        return self.wait_until(lambda: self.evaluate(expression), what, timeout)

    # ---- input

    def key(self, key, code=None, text=None, key_code=0, modifiers=0, location=0):
        """One press and release, as the keyboard gives it."""
        code = code or key
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": key_code, "modifiers": modifiers, "location": location}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": key_code, "modifiers": modifiers,
                                             "location": location})

    # ---- the console

    def console_messages(self):
        """(level, text) of every console call and log entry so far."""
        messages = []
        for event in self.events():
            if event["method"] == "Runtime.consoleAPICalled":
                params = event["params"]
                text = " ".join(str(argument.get("value", argument.get("description", "")))
                                for argument in params["args"])
                messages.append((params["type"], text))
            elif event["method"] == "Log.entryAdded":
                entry = event["params"]["entry"]
                messages.append((entry["level"], entry["text"]))
            elif event["method"] == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                messages.append(("exception", details.get("exception", {}).get("description", details["text"])))
        return messages

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("Browser.close", session=False, timeout=5)
            except BrowserError:
                pass
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        os.close(self._write_fd)
        shutil.rmtree(self.profile, ignore_errors=True)


def decode_picture(base64_text):
    """640 x 480 RGBA in base 64 as rows of (r, g, b) bytes."""
    data = base64.b64decode(base64_text)
    if len(data) != 640 * 480 * 4:
        raise BrowserError(f"the picture has {len(data)} bytes, not 640 x 480 x 4")
    rgb = bytearray(640 * 480 * 3)
    rgb[0::3] = data[0::4]
    rgb[1::3] = data[1::4]
    rgb[2::3] = data[2::4]
    return bytes(rgb)
