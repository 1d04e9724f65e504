"""Debian's WebKitGTK for the page's tests: its MiniBrowser in a window on a virtual display,
driven by WebKitWebDriver, a W3C WebDriver server spoken to over plain HTTP on 127.0.0.1."""

import base64
import glob
import json
import socket
import time
import urllib.error
import urllib.request

from engines import Display, Failure, KEYS, PageCalls
from programs import Started


def mini_browser():
    found = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"))
    return found[-1] if found else None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKit(PageCalls):
    name = "webkit"

    def __init__(self):
        self.display = Display()
        self.driver = None
        self.session = None
        try:
            port = free_port()
            self.base = "http://127.0.0.1:%d" % port
            self.driver = Started(["WebKitWebDriver", "--port=%d" % port], env=self.display.env)
            self._wait_for_driver()
            options = {"binary": mini_browser(), "args": ["--automation"]}
            created = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": options}}}, timeout=60)
            self.session = "/session/" + created["sessionId"]
        except BaseException:
            self._stop()
            raise

    def _wait_for_driver(self):
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                self.call("GET", "/status", timeout=5)
                return
            except (OSError, Failure):
                if self.driver.ended():
                    raise self.driver.failure("WebKitWebDriver ended before it answered")
                time.sleep(0.1)
        raise self.driver.failure("WebKitWebDriver did not answer within 30 s")

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.load(reply).get("value")
        except urllib.error.HTTPError as error:
            said = error.read().decode(errors="replace")
            raise Failure("%s %s: %s %s" % (method, path, error.code, said))

    def _stop(self):
        try:
            if self.driver:
                self.driver.stop()
        finally:
            self.display.close()

    def close(self):
        try:
            if self.session:
                self.call("DELETE", self.session, timeout=20)
        except (OSError, Failure):
            pass  # the browser goes with the driver anyway
        finally:
            self._stop()

    def browser_pid(self):
        return self.driver.process.pid

    # ---- The driver's own calls ----------------------------------------------------------

    def open(self, url):
        # Navigating waits for the page to load; the page's own loading goes on after that.
        self.call("POST", self.session + "/url", {"url": url})

    def evaluate(self, expression):
        try:
            text = self.call("POST", self.session + "/execute/async", {
                "script": "const done = arguments[arguments.length - 1];"
                          "Promise.resolve(%s).then(v => done({ok: JSON.stringify(v)}),"
                          " e => done({error: String(e)}));" % expression, "args": []})
        except Failure as failure:
            raise Failure("page script failed: %s" % failure)
        if "error" in text:
            raise Failure("page script failed: %s" % text["error"])
        return None if text.get("ok") is None else json.loads(text["ok"])

    def screenshot(self, path):
        data = self.call("GET", self.session + "/screenshot")
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def _actions(self, *sources):
        self.call("POST", self.session + "/actions", {"actions": list(sources)})

    def click_page(self, x, y):
        pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}}
        steps = [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"},
                 {"type": "pause", "duration": 50}, {"type": "pointerDown", "button": 0},
                 {"type": "pause", "duration": 100}, {"type": "pointerUp", "button": 0}]
        self._actions(dict(pointer, actions=steps))
        time.sleep(0.1)

    def key_event(self, kind, key):
        self._actions({"type": "key", "id": "keyboard",
                       "actions": [{"type": kind, "value": KEYS[key][2]}]})
