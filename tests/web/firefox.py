"""Debian's Firefox ESR for the page's tests: a window on a virtual display with a window
manager, driven over WebDriver BiDi, which Firefox itself serves on a websocket when started
with --remote-debugging-port (python3-websocket speaks it). Keys and clicks are real X input
(xdotool), as a player's are: the automation's own synthesized input leaves the page believing
it has no focus."""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import websocket

from engines import Display, Failure, KEYS, PageCalls
from programs import Started

# A quiet profile: no first-run pages, no updates, no reports. The remote agent adds the
# preferences automation needs on top of these.
PREFERENCES = """
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.sessionstore.resume_from_crash", false);
"""


class Firefox(PageCalls):
    name = "firefox"

    def __init__(self):
        self.display = Display()
        self.profile = tempfile.mkdtemp(prefix="zorblax-firefox-")
        self.firefox = None
        try:
            with open(os.path.join(self.profile, "user.js"), "w") as f:
                f.write(PREFERENCES)
            self.firefox = Started(["firefox-esr", "--remote-debugging-port=0", "--no-remote",
                                    "--new-instance", "--profile", self.profile, "about:blank"],
                                   env=self.display.env)
            self.socket = websocket.create_connection(self._socket_url() + "/session",
                                                      timeout=60, suppress_origin=True)
            self.next_id = 0
            self.events = []
            self.send("session.new", capabilities={})
            self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
            self.window = self._window()
        except BaseException:
            self._stop()
            raise

    def _socket_url(self):
        deadline = time.time() + 60
        while time.time() < deadline:
            found = re.search(r"WebDriver BiDi listening on (ws://[^\s]+)",
                              self.firefox.error_output())
            if found:
                return found.group(1).rstrip("/")
            if self.firefox.ended():
                raise self.firefox.failure("Firefox ended before it opened its BiDi port")
            time.sleep(0.1)
        raise self.firefox.failure("Firefox did not open its BiDi port within 60 s")

    def _window(self):
        """Firefox's top-level window on the display, given the focus."""
        deadline = time.time() + 30
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.firefox.process.pid)], capture_output=True,
                                   env=self.display.env, timeout=30).stdout.split()
            if found:
                window = found[-1].decode()
                self.xdotool("windowactivate", "--sync", window)
                return window
            time.sleep(0.2)
        raise self.firefox.failure("Firefox showed no window within 30 s")

    def _stop(self):
        try:
            if self.firefox:
                self.firefox.stop()
        finally:
            self.display.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def close(self):
        try:
            self.send("session.end")
        except Exception:
            pass  # the browser goes anyway
        try:
            self.socket.close()
        finally:
            self._stop()

    def send(self, method, **params):
        self.next_id += 1
        message_id = self.next_id
        try:
            self.socket.send(json.dumps({"id": message_id, "method": method, "params": params}))
            while True:
                message = json.loads(self.socket.recv())
                if message.get("id") == message_id:
                    if message.get("type") == "error":
                        raise Failure("%s: %s %s" % (method, message.get("error"),
                                                     message.get("message")))
                    return message.get("result", {})
                self.events.append(message)
        except (websocket.WebSocketException, OSError) as error:
            raise self.firefox.failure("no answer to %s (%s)" % (method, error))

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.display.env, check=True,
                       capture_output=True, timeout=30)

    def browser_pid(self):
        return self.firefox.process.pid

    # Another tab in front of the page, as a player looking away has; the page's tab back.
    hides_page = True

    def hide_page(self):
        other = self.send("browsingContext.create", type="tab")["context"]
        self.send("browsingContext.activate", context=other)
        return other

    def show_page(self, other):
        self.send("browsingContext.close", context=other)
        self.send("browsingContext.activate", context=self.context)
        self.xdotool("windowactivate", "--sync", self.window)

    # A finger on the page, through the automation's touch input, which reaches the page as
    # touch events (WebKit's reaches it as a mouse).
    touches = True

    def finger(self, kind, x=0, y=0):
        """One finger down at page point (x, y) ("down") or lifted ("up")."""
        steps = ([{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"},
                  {"type": "pointerDown", "button": 0}] if kind == "down"
                 else [{"type": "pointerUp", "button": 0}])
        self.send("input.performActions", context=self.context, actions=[{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
            "actions": steps}])

    def tap(self, x, y, hold=0.1):
        self.finger("down", x, y)
        time.sleep(hold)
        self.finger("up")
        time.sleep(0.1)

    # ---- The driver's own calls ----------------------------------------------------------

    def open(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="none")

    def evaluate(self, expression):
        # The value comes back as JSON text: BiDi's own form of objects is a list of pairs.
        done = self.send("script.evaluate",
                         expression="Promise.resolve(%s).then(v => JSON.stringify(v))"
                         % expression, target={"context": self.context}, awaitPromise=True,
                         resultOwnership="none")
        if done.get("type") != "success":
            raise Failure("page script failed: %s" % done.get("exceptionDetails"))
        text = done["result"].get("value")
        return None if text is None else json.loads(text)

    def screenshot(self, path):
        data = self.send("browsingContext.captureScreenshot", context=self.context)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def _screen_point(self, x, y):
        origin = self.evaluate("[window.mozInnerScreenX, window.mozInnerScreenY, "
                               "window.devicePixelRatio]")
        return (round((origin[0] + x) * origin[2]), round((origin[1] + y) * origin[2]))

    def click_page(self, x, y):
        sx, sy = self._screen_point(x, y)
        self.xdotool("mousemove", "--sync", str(sx), str(sy))
        time.sleep(0.05)
        self.xdotool("mousedown", "1")
        time.sleep(0.1)
        self.xdotool("mouseup", "1")
        time.sleep(0.1)

    def key_event(self, kind, key):
        self.xdotool("keydown" if kind == "keyDown" else "keyup", KEYS[key][1])
