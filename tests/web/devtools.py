"""The browser page from outside: a static server on 127.0.0.1 for the built page, Debian's
chromium started headless, and a small client of its DevTools protocol (Debian's
python3-websocket) that reads the canvas and sends keys and clicks as a player would.
Shared by the page's tests and its benchmark."""

import base64
import json
import os
import re
import shutil
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from programs import ProgramFailed, Started, start_xvfb  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "web"))
from serve_site import SiteServer  # noqa: E402

SCREEN_W, SCREEN_H = 320, 240


class Failure(ProgramFailed):
    pass


class PageServer:
    """Serves the built site on 127.0.0.1 at a free port, from a thread of this process, with the
    site's own server (tools/web/serve_site.py): compressed, with its cache headers."""

    def __init__(self, directory):
        self.server = SiteServer(directory, quiet=True)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


# The canvas's pixels as base64 RGB bytes, 320 x 240, read in the page by every driver.
CANVAS_RGB_SCRIPT = """(() => {
    const c = document.getElementById('screen');
    if (!c) return '';
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4)
      s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
})()"""


def chromium_binary():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Xvfb:
    """A private X display, for chromium with a window: only there can a tab be hidden."""

    def __enter__(self):
        self.server, self.name = start_xvfb(1280, 1024)
        return self

    def __exit__(self, *exc):
        self.server.stop()


def cpu_seconds(root_pid, kind="renderer"):
    """User and system time so far of root_pid's descendants of that --type, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(
            (int(entry), int(fields[11]) + int(fields[12]), command))
    total, stack = 0, [root_pid]
    while stack:
        for pid, ticks, command in children.get(stack.pop(), []):
            stack.append(pid)
            if b"--type=" + kind.encode() in command:
                total += ticks
    return total / os.sysconf("SC_CLK_TCK")


class Browser:
    """Chromium with a fresh profile, and a DevTools session on its first page: headless, or
    with a window on the given X display."""

    def __init__(self, width=1024, height=768, display=None):
        # A page whose focus is emulated is also always visible, so a browser with a window
        # leaves the focus to the window, where a tab can be hidden.
        binary = chromium_binary()
        if not binary:
            raise Failure("chromium is not installed (scripts/install-deps.sh installs it)")
        self.profile = tempfile.mkdtemp(prefix="zorblax-chromium-")
        env = dict(os.environ, DISPLAY=display) if display else None
        args = [binary, "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        # The sandbox cannot start as root; everyone else keeps it.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        if not display:
            args.insert(1, "--headless")
        self.chromium = Started(args, env=env)
        try:
            self.port = self._read_port()
            self.socket = websocket.create_connection(self._page_socket(), timeout=60,
                                                      suppress_origin=True)
        except BaseException:
            self.chromium.stop()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.next_id = 0
        self.events = []
        self.send("Page.enable")
        self.send("Runtime.enable")
        # A headless page has no window that could hold the focus; this lets it believe it
        # does, as a page in the front window would.
        if not display:
            self.send("Emulation.setFocusEmulationEnabled", enabled=True)

    def _read_port(self):
        deadline = time.time() + 30
        while time.time() < deadline:
            found = re.search(r"DevTools listening on ws://[^:]+:(\d+)/",
                              self.chromium.error_output())
            if found:
                return int(found.group(1))
            if self.chromium.ended():
                raise self.chromium.failure("chromium ended before it opened its DevTools port")
            time.sleep(0.05)
        raise self.chromium.failure("chromium did not open its DevTools port within 30 s")

    def _page_socket(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as reply:
            targets = json.load(reply)
        for target in targets:
            if target.get("type") == "page":
                self.target = target["id"]
                return target["webSocketDebuggerUrl"]
        raise Failure("chromium has no page")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.chromium.stop()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, method, **params):
        self.next_id += 1
        message_id = self.next_id
        try:
            self.socket.send(json.dumps({"id": message_id, "method": method, "params": params}))
        except (websocket.WebSocketException, OSError) as error:
            raise self.chromium.failure("%s could not be sent (%s)" % (method, error))
        while True:
            try:
                message = json.loads(self.socket.recv())
            except (websocket.WebSocketException, OSError) as error:
                raise self.chromium.failure("no answer to %s (%s)" % (method, error))
            if message.get("id") == message_id:
                if "error" in message:
                    raise Failure("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def console_errors(self):
        """Uncaught exceptions and console errors the page has reported so far."""
        self.evaluate("0")  # collects the events that came in meanwhile
        errors = []
        for event in self.events:
            if event.get("method") == "Runtime.exceptionThrown":
                errors.append(event["params"]["exceptionDetails"].get("text", "exception"))
            elif (event.get("method") == "Runtime.consoleAPICalled"
                  and event["params"]["type"] == "error"):
                errors.append(" ".join(str(a.get("value", "")) for a in event["params"]["args"]))
        return errors

    def phone(self, width, height, ratio=3):
        """A touch-only phone's screen: mobile layout, touch events, no mouse."""
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=True)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def touch(self, kind, points):
        """touchStart, touchMove or touchEnd with the fingers still down: (x, y, id) each."""
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": finger} for x, y, finger in points])

    def tap(self, x, y, hold=0.1):
        self.touch("touchStart", [(x, y, 0)])
        time.sleep(hold)
        self.touch("touchEnd", [])
        time.sleep(0.1)

    def centre_of(self, selector):
        left, top, width, height = self.evaluate("""(() => {
            const r = document.querySelector(%s).getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        })()""" % json.dumps(selector))
        return left + width / 2, top + height / 2

    def plug_pad(self):
        """A gamepad of the standard layout on every page opened from now on: its buttons and
        axes are the page's window.testPad, which pad() sets."""
        self.send("Page.addScriptToEvaluateOnNewDocument", source="""
            window.testPad = { index: 0, id: 'test pad', connected: true, mapping: 'standard',
              axes: [0, 0, 0, 0],
              buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
            navigator.getGamepads = () => [window.testPad];
        """)

    def pad(self, buttons=(), axes=(0, 0, 0, 0)):
        """The pad's state: the standard-layout buttons held, and its four axes."""
        self.evaluate("""(() => {
            const held = new Set(%s);
            testPad.buttons.forEach((b, i) => { b.pressed = held.has(i); b.value = +b.pressed; });
            testPad.axes = %s;
        })()""" % (json.dumps(list(buttons)), json.dumps(list(axes))))

    def pad_press(self, button, hold=0.15):
        self.pad([button])
        time.sleep(hold)
        self.pad()
        time.sleep(0.1)

    def hide_page(self):
        """Puts another tab in front of the page, as a player looking away does; returns it."""
        other = self.send("Target.createTarget", url="about:blank")["targetId"]
        self.send("Target.activateTarget", targetId=other)
        return other

    def show_page(self, other):
        self.send("Target.activateTarget", targetId=self.target)
        self.send("Target.closeTarget", targetId=other)

    def open(self, url):
        self.send("Page.navigate", url=url)

    def set_window(self, width, height, ratio=1):
        """The browser window's inner size, as a player resizing the window sets it, and the
        screen's device-pixel ratio, as a zoom or another screen changes it."""
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=False)

    def element_rect(self, element_id):
        return self.evaluate("""(() => {
            const e = document.getElementById(%s);
            if (!e) return null;
            const r = e.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        })()""" % json.dumps(element_id))

    def click_element(self, element_id):
        left, top, width, height = self.element_rect(element_id)
        self.click_page(left + width / 2, top + height / 2)

    def canvas_rgb(self):
        """The canvas's pixels as raw RGB bytes, 320 x 240."""
        encoded = self.evaluate(CANVAS_RGB_SCRIPT)
        return base64.b64decode(encoded)

    def canvas_rect(self):
        return self.evaluate("""(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        })()""")

    def figures(self):
        return self.evaluate("window.zorblaxSite ? window.zorblaxSite.figures : null")

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def wait_for(self, condition, timeout=20, step=0.05):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(step)
        return condition()

    # ---- Input as a player gives it ----------------------------------------------------------

    def mouse(self, kind, x, y, button="none"):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                  buttons=1 if kind == "mousePressed" else 0, clickCount=1)

    def click_page(self, x, y):
        self.mouse("mouseMoved", x, y)
        time.sleep(0.05)
        self.mouse("mousePressed", x, y, "left")
        time.sleep(0.1)
        self.mouse("mouseReleased", x, y, "left")
        time.sleep(0.1)

    def page_point(self, point):
        """Page coordinates of the middle of a picture pixel."""
        left, top, width, height = self.canvas_rect()
        scale_x, scale_y = width / SCREEN_W, height / SCREEN_H
        return left + (point[0] + 0.5) * scale_x, top + (point[1] + 0.5) * scale_y

    def click_picture(self, point):
        self.click_page(*self.page_point(point))

    def key_event(self, kind, key):
        code, name, virtual, text = KEYS[key]
        params = dict(type=kind, code=code, key=name, windowsVirtualKeyCode=virtual,
                      nativeVirtualKeyCode=virtual)
        if kind == "keyDown" and text:
            params["text"] = text
        elif kind == "keyDown":
            params["type"] = "rawKeyDown"
        self.send("Input.dispatchKeyEvent", **params)

    def key(self, key, hold=0.15):
        self.key_event("keyDown", key)
        time.sleep(hold)
        self.key_event("keyUp", key)
        time.sleep(0.1)


# What a key sends: KeyboardEvent.code, KeyboardEvent.key, the Windows key code, its text.
KEYS = {
    "Escape": ("Escape", "Escape", 27, ""),
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Space": ("Space", " ", 32, " "),
    "Left": ("ArrowLeft", "ArrowLeft", 37, ""),
    "Right": ("ArrowRight", "ArrowRight", 39, ""),
    "Numpad4": ("Numpad4", "ArrowLeft", 100, ""),  # keypad 4 with Num Lock off
    "Numpad6": ("Numpad6", "ArrowRight", 102, ""),
    "P": ("KeyP", "p", 80, "p"),
    "Tab": ("Tab", "Tab", 9, ""),
    "A": ("KeyA", "a", 65, "a"),
}
