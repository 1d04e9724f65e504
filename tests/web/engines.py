"""The page in each of the three browser engines players use: chromium (devtools.py), Firefox ESR
(firefox.py, WebDriver BiDi with real X input) and WebKitGTK (webkit.py, W3C WebDriver). Each
driver gives the same few calls, on which the shared checks and the benchmark are written:

    open(url), evaluate(expression) -> its value as JSON gives it, screenshot(path),
    click_page(x, y) in page pixels, key_event("keyDown" | "keyUp", key), close()

and this module adds the rest from those. The page is served with a small recorder of script
errors put in before its own scripts, which reads the same in every engine."""

import base64
import gzip
import hashlib
import json
import os
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(os.path.dirname(here), "support")]
from devtools import CANVAS_RGB_SCRIPT, Failure, PageServer, SCREEN_H, SCREEN_W  # noqa: E402,F401
from programs import Started, start_xvfb  # noqa: E402
from serve_site import SiteFiles  # noqa: E402  (devtools puts tools/web on the path)

ENGINES = ("chromium", "firefox", "webkit")

# Uncaught errors, rejected promises and console errors, kept by the page for the tests.
ERROR_RECORDER = b"""<script>
window.zorblaxErrors = [];
window.addEventListener('error', function (e) {
  window.zorblaxErrors.push(String(e.message || e.type));
});
window.addEventListener('unhandledrejection', function (e) {
  window.zorblaxErrors.push('unhandled rejection: ' + String(e.reason));
});
(function (said) {
  console.error = function () {
    window.zorblaxErrors.push(Array.prototype.map.call(arguments, String).join(' '));
    return said.apply(console, arguments);
  };
})(console.error);
</script>
"""


# The page's figures (flips, the first picture, the exit status), wherever the page keeps them:
# its own script (a site build) or the game's.
FIGURES = ("(window.zorblaxSite ? window.zorblaxSite.figures : typeof Module !== 'undefined' "
           "&& Module.zorblaxPage ? Module.zorblaxPage.figures : null)")


# The page's own requests for a display refresh over 30 refreshes, counted beside them.
ONE_DRAWING_CHAIN = """new Promise(done => {
    const ask = window.requestAnimationFrame;
    let asked = 0, shown = 0;
    window.requestAnimationFrame = callback => { asked++; return ask.call(window, callback); };
    const count = () => {
        if (++shown < 30) return ask.call(window, count);
        window.requestAnimationFrame = ask;
        done([asked, shown]);
    };
    ask.call(window, count);
})"""


def page_folder(web):
    """The folder to serve from a browser build: its site where it makes one, or else the
    build's own folder; None when there is no page in it."""
    for folder in (os.path.join(web, "site"), web):
        if os.path.isfile(os.path.join(folder, "index.html")) and any(
                name.endswith(".wasm") for name in os.listdir(folder)):
            return folder
    return None


class RecordingFiles(SiteFiles):
    """The build's folder as the site's server gives it, but for the page itself, which gets the
    recorder first in its head and is never kept by the browser."""

    def get(self, full):
        entry = super().get(full)
        if full != os.path.join(self.root, "index.html"):
            return entry
        page = entry["body"]
        at = page.find(b"<head>")
        if at < 0:
            raise Failure("the page has no <head> to put the error recorder in")
        at += len(b"<head>")
        page = page[:at] + ERROR_RECORDER + page[at:]
        return dict(entry, body=page, gzip=gzip.compress(page, 9, mtime=0),
                    etag='"%s"' % hashlib.sha256(page).hexdigest()[:16], cache="no-store")


class RecordingServer(PageServer):
    def __init__(self, directory):
        super().__init__(directory)
        self.server.RequestHandlerClass.files = RecordingFiles(directory)


class Display:
    """A virtual X display with a window manager, for the engines that need a window: it
    maximises the browser's window and hands it the focus, as a desktop would."""

    def __init__(self, width=1024, height=768):
        self.server, name = start_xvfb(width, height)
        # The browsers keep their caches and settings in a home of their own, gone afterwards:
        # nothing one run leaves can change the next.
        self.home = tempfile.mkdtemp(prefix="zorblax-browser-home-")
        self.env = dict(os.environ, DISPLAY=name, HOME=self.home,
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"))
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            self.wm = Started(["matchbox-window-manager", "-use_titlebar", "no"], env=self.env)
        except BaseException:
            self.server.stop()
            shutil.rmtree(self.home, ignore_errors=True)
            raise

    def close(self):
        try:
            self.wm.stop()
        finally:
            self.server.stop()
            shutil.rmtree(self.home, ignore_errors=True)


# Each key as the drivers send it: (KeyboardEvent.code, X keysym, WebDriver key value).
KEYS = {
    "Escape": ("Escape", "Escape", "\ue00c"),
    "Enter": ("Enter", "Return", "\ue006"),
    "Space": ("Space", "space", " "),
    "Left": ("ArrowLeft", "Left", "\ue012"),
    "Right": ("ArrowRight", "Right", "\ue014"),
    "P": ("KeyP", "p", "p"),
    "Tab": ("Tab", "Tab", "\ue004"),
    "A": ("KeyA", "a", "a"),
}


def tree_cpu_seconds(pid):
    """Processor time so far of a process and everything it started, in seconds: for the
    benchmark's figure of what an engine costs while the game plays."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue  # ended meanwhile
            children.setdefault(int(fields[1]), []).append((int(entry), fields))
    ticks = 0
    try:
        with open("/proc/%d/stat" % pid) as f:
            own = f.read().rsplit(")", 1)[1].split()
        ticks += int(own[11]) + int(own[12])
    except OSError:
        pass
    waiting = [pid]
    while waiting:
        for child, fields in children.get(waiting.pop(), []):
            ticks += int(fields[11]) + int(fields[12])
            waiting.append(child)
    return ticks / os.sysconf("SC_CLK_TCK")


class PageCalls:
    """What every driver has on top of its own few calls."""

    name = "?"
    # Whether the driver can put another tab in front of the page (hide_page, show_page).
    hides_page = False
    # Whether the driver's fingers reach the page as touch events (finger, tap).
    touches = False

    def canvas_rgb(self):
        """The canvas's pixels as raw RGB bytes, 320 x 240."""
        encoded = self.evaluate(CANVAS_RGB_SCRIPT)
        return base64.b64decode(encoded or "")

    def canvas_rect(self):
        return self.evaluate("""(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        })()""")

    def figures(self):
        return self.evaluate(FIGURES)

    def errors(self):
        return self.evaluate("window.zorblaxErrors || ['the error recorder is missing']")

    def wait_for(self, condition, timeout=20, step=0.05):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(step)
        return condition()

    def page_point(self, point):
        """Page coordinates of the middle of a picture pixel."""
        left, top, width, height = self.canvas_rect()
        return (left + (point[0] + 0.5) * width / SCREEN_W,
                top + (point[1] + 0.5) * height / SCREEN_H)

    def click_picture(self, point):
        self.click_page(*self.page_point(point))

    def centre_of(self, selector):
        left, top, width, height = self.evaluate("""(() => {
            const r = document.querySelector(%s).getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        })()""" % json.dumps(selector))
        return left + width / 2, top + height / 2

    def plug_pad_in(self):
        """A gamepad of the standard layout on the page as it stands (the page asks the browser
        for its pads at every refresh): its buttons and axes are the page's window.testPad,
        which pad() sets."""
        self.evaluate("""(() => {
            window.testPad = { index: 0, id: 'test pad', connected: true, mapping: 'standard',
              axes: [0, 0, 0, 0],
              buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
            navigator.getGamepads = () => [window.testPad];
            return true;
        })()""")

    def pad(self, buttons=(), axes=(0, 0, 0, 0)):
        """The pad's state: the standard-layout buttons held, and its four axes."""
        self.evaluate("""(() => {
            const held = new Set(%s);
            testPad.buttons.forEach((b, i) => { b.pressed = held.has(i); b.value = +b.pressed; });
            testPad.axes = %s;
            return true;
        })()""" % (json.dumps(list(buttons)), json.dumps(list(axes))))

    def key(self, key, hold=0.15):
        self.key_event("keyDown", key)
        time.sleep(hold)
        self.key_event("keyUp", key)
        time.sleep(0.1)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def installed(name):
    """None when the engine can run here, or else why not, naming what is missing."""
    if name == "chromium":
        from devtools import chromium_binary
        return None if chromium_binary() else "chromium is not installed"
    needs = {"firefox": ["firefox-esr", "Xvfb", "matchbox-window-manager", "xdotool"],
             "webkit": ["WebKitWebDriver", "Xvfb", "matchbox-window-manager"]}[name]
    missing = [program for program in needs if not shutil.which(program)]
    if name == "webkit":
        import webkit
        if not webkit.mini_browser():
            missing.append("WebKitGTK's MiniBrowser")
    return ("%s is not installed" % ", ".join(missing)) if missing else None


def start(name):
    """A driver for that engine, its browser started on an empty page."""
    if name == "chromium":
        import devtools

        class Chromium(devtools.Browser, PageCalls):
            def evaluate(self, expression):
                return devtools.Browser.evaluate(self, expression)

            def errors(self):
                return PageCalls.errors(self) + self.console_errors()

            def browser_pid(self):
                return self.chromium.process.pid

        browser = Chromium()
        browser.name = "chromium"
        return browser
    if name == "firefox":
        import firefox
        return firefox.Firefox()
    import webkit
    return webkit.WebKit()

