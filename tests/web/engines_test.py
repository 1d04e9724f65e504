#!/usr/bin/python3
"""The page's shared checks in one browser engine (chromium, firefox or webkit): the title menu
pixel-equal to the scripted frame, the first click, Start, keys, play reached, a pad in play,
the display refreshing in play, the game ended and Play again, and no script errors; where the
engine's driver can (Firefox), a hidden tab and a game played by touch alone too (chromium
plays those in page_test.py, with its phone emulation and a window of its own). Exits non-zero on the first check that fails, 77 when
there is no page or the engine is not installed (saying which).

Usage: engines_test.py ENGINE WEB_BUILD_DIR NATIVE_BUILD_DIR
Environment: ZORBLAX_WEB_KEEP=DIR keeps the screenshots there.
"""

import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(os.path.dirname(here), "support")]
import engines  # noqa: E402
from programs import ProgramFailed, run  # noqa: E402
from scripted_frames import START, screenshot_folder, scripted_frames  # noqa: E402

SCREEN_W, SCREEN_H = engines.SCREEN_W, engines.SCREEN_H
SHIP_BLUE = bytes.fromhex("3a7bd5")
PULSE_CYAN = bytes.fromhex("60e8ff")
# Far below the display's 60 a second, far above the 13 that a starved page shows: a page that
# no longer lets the browser draw while the game runs fails, a busy machine does not.
REFRESH_FLOOR = 30


def check(engine, condition, message):
    if not condition:
        raise engines.Failure("%s: %s" % (engine, message))
    print("ok  ", engine + ":", message, flush=True)


def rgb_of_png(path):
    return run(["convert", path, "-depth", "8", "rgb:-"]).stdout


def columns_of(rgb, colour, top, bottom):
    found = []
    for y in range(top, bottom):
        row = rgb[y * SCREEN_W * 3:(y + 1) * SCREEN_W * 3]
        found += [x for x in range(SCREEN_W) if row[x * 3:x * 3 + 3] == colour]
    return found


def ship_x(rgb):
    hull = columns_of(rgb, SHIP_BLUE, 200, SCREEN_H)
    return sum(hull) / len(hull) if hull else None


def canvas_when(browser, condition, timeout=10):
    found = browser.wait_for(lambda: (lambda rgb: rgb if condition(rgb) else None)(
        browser.canvas_rgb()), timeout=timeout)
    return found if found is not None else browser.canvas_rgb()


# Counts the page's display refreshes on its own, beside the page's own drawing (with the
# browser's own requestAnimationFrame, so that a count of the page's requests leaves it out).
COUNT_REFRESHES = """(() => {
    if (!window.zorblaxRefreshes) {
        window.zorblaxRefreshes = 0;
        const ask = window.requestAnimationFrame;
        const count = () => { window.zorblaxRefreshes++; ask.call(window, count); };
        ask.call(window, count);
    }
    return true;
})()"""


def play_rates(browser, seconds):
    """Display refreshes and game frames a second over `seconds` of play, fire held and the
    ship swept both ways."""
    browser.evaluate(COUNT_REFRESHES)
    read = "[window.zorblaxRefreshes, %s.flips, performance.now()]" % engines.FIGURES
    refreshes, flips, started = browser.evaluate(read)
    browser.key_event("keyDown", "Space")
    end = time.time() + seconds
    while time.time() < end:
        for key in ("Left", "Right"):
            browser.key_event("keyDown", key)
            time.sleep(max(0.0, min(0.5, end - time.time())))
            browser.key_event("keyUp", key)
    refreshes_after, flips_after, now = browser.evaluate(read)
    browser.key_event("keyUp", "Space")
    span = (now - started) / 1000
    return (refreshes_after - refreshes) / span, (flips_after - flips) / span


def reach_play(engine, browser, server, title_ref, banner_ref, shot):
    """From loading the page to play, checked on the way."""
    started = time.time()
    browser.open(server.url + "index.html")
    shown = browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=40)
    browser.screenshot(shot("title"))
    check(engine, shown, "the page shows the title menu equal to the scripted frame pixel for "
          "pixel (%.2f s after loading began)" % (time.time() - started))

    # Whatever the engine and its automation make of the window's focus, the page here never
    # believes it has it: the player's click and keys must be sign enough.
    browser.evaluate("(() => { document.hasFocus = () => false; return true; })()")
    browser.click_page(*browser.page_point((10, 10)))
    covered = browser.wait_for(lambda: browser.evaluate(
        "document.getElementById('cover').hidden"), timeout=5)
    time.sleep(0.3)
    check(engine, covered and browser.canvas_rgb() == title_ref,
          "the first click takes the cover away and is no click in the menu")

    browser.click_picture(START)
    intro = canvas_when(browser, lambda rgb: rgb != title_ref and rgb.count(0) < len(rgb))
    browser.screenshot(shot("intro"))
    check(engine, intro != title_ref and intro.count(0) < len(intro),
          "a click on Start Game starts the intro, with the page never told it has the focus")

    browser.key("Escape")
    check(engine, browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=10),
          "Escape shows the Level 1 banner equal to the scripted banner")
    browser.key("Enter")
    play = canvas_when(browser, lambda rgb: rgb != banner_ref and ship_x(rgb) is not None)
    browser.screenshot(shot("play"))
    check(engine, play != banner_ref and ship_x(play) is not None, "a key starts play")


def play_checks(engine, browser, title_ref, shot):
    for key, way in (("Left", -1), ("Right", 1)):
        before = ship_x(browser.canvas_rgb())
        browser.key_event("keyDown", key)
        time.sleep(0.5)
        moved = canvas_when(browser, lambda rgb: before is not None and ship_x(rgb) is not None
                            and (ship_x(rgb) - before) * way > 20)
        browser.key_event("keyUp", key)
        after = ship_x(moved)
        check(engine, before is not None and after is not None and (after - before) * way > 20,
              "%s moves the ship %s" % (key, "left" if way < 0 else "right"))
        time.sleep(0.1)
    # Back left of the start, clear of the middle barrier, which would stop the shots.
    browser.key_event("keyDown", "Left")
    time.sleep(0.4)
    browser.key_event("keyUp", "Left")

    pad_checks(engine, browser)

    quiet = canvas_when(browser, lambda rgb: not columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
    browser.key_event("keyDown", "Space")
    firing = canvas_when(browser, lambda rgb: columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
    browser.key_event("keyUp", "Space")
    browser.screenshot(shot("firing"))
    shots = columns_of(firing, PULSE_CYAN, 0, SCREEN_H)
    muzzle = ship_x(firing)
    check(engine, not columns_of(quiet, PULSE_CYAN, 0, SCREEN_H) and shots and muzzle
          and all(abs(x - muzzle) <= 2 for x in shots),
          "Space fires: a shot flies up from the ship's muzzle")

    refreshes, flips = play_rates(browser, 2.0)
    check(engine, refreshes >= REFRESH_FLOOR and flips > refreshes,
          "in play the display refreshes %.0f times a second (at least %d) while the game "
          "runs %.0f frames a second" % (refreshes, REFRESH_FLOOR, flips))

    if browser.hides_page:
        hidden_tab_checks(engine, browser)

    browser.key("Escape")
    check(engine, browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=10),
          "Escape ends the game and returns to the menu equal to the title frame")
    play_again_checks(engine, browser, title_ref)
    errors = browser.errors()
    check(engine, not errors, "the page reported no script errors %s" % (errors or ""))


def touch_checks(engine, browser, server, title_ref, banner_ref):
    """The page loaded again and played by touch alone: the controls appear with the first
    touch, a tap in the menu clicks where it lands, Back cuts the story short, a tap dismisses
    the banner, and the controls move the ship and fire."""
    browser.open(server.url + "index.html?touch")
    check(engine, browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=40),
          "the page loaded again shows the title")
    browser.tap(*browser.page_point((10, 10)))
    check(engine, browser.wait_for(lambda: browser.evaluate(
        "document.getElementById('cover').hidden && document.body.classList.contains('touch')"),
        timeout=5) and browser.evaluate("document.getElementById('controls-move') !== null"),
        "the first tap takes the cover away and brings the touch controls")
    time.sleep(0.3)
    check(engine, browser.canvas_rgb() == title_ref, "that tap is no tap in the menu")
    browser.tap(*browser.page_point(START))
    intro = canvas_when(browser, lambda rgb: rgb != title_ref and rgb.count(0) < len(rgb))
    check(engine, intro != title_ref, "a tap on Start Game starts the intro")
    browser.tap(*browser.centre_of("[data-code=Escape]"))
    check(engine, browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=5),
          "Back cuts the story short: the Level 1 banner")
    browser.tap(*browser.page_point((160, 60)))
    play = canvas_when(browser, lambda rgb: rgb != banner_ref and ship_x(rgb) is not None)
    check(engine, play != banner_ref, "a tap on the picture dismisses the banner: play begins")
    for code, way in (("ArrowRight", 1), ("ArrowLeft", -1)):
        before = ship_x(browser.canvas_rgb())
        browser.finger("down", *browser.centre_of("[data-code=%s]" % code))
        moved = canvas_when(browser, lambda rgb: before is not None and ship_x(rgb) is not None
                            and (ship_x(rgb) - before) * way > 20)
        browser.finger("up")
        after = ship_x(moved)
        check(engine, before is not None and after is not None and (after - before) * way > 20,
              "holding %s moves the ship that way" % code)
    browser.finger("down", *browser.centre_of("[data-code=ArrowLeft]"))
    time.sleep(0.3)
    browser.finger("up")
    quiet = canvas_when(browser, lambda rgb: not columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
    browser.finger("down", *browser.centre_of("[data-code=Space]"))
    firing = canvas_when(browser, lambda rgb: columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
    browser.finger("up")
    check(engine, not columns_of(quiet, PULSE_CYAN, 0, SCREEN_H)
          and columns_of(firing, PULSE_CYAN, 0, SCREEN_H), "holding FIRE fires")
    errors = browser.errors()
    check(engine, not errors, "the page played by touch reported no script errors %s"
          % (errors or ""))


# The browser's standard pad layout.
PAD_RIGHT_TRIGGER, PAD_LEFT, PAD_RIGHT = 7, 14, 15


def pad_checks(engine, browser):
    """In play a pad moves the ship, with the D-pad and the left stick, and its right trigger
    fires; the ship ends left of where it began, clear of the middle barrier."""
    browser.plug_pad_in()
    for how, buttons, axes, way in (("the D-pad", [PAD_RIGHT], (0, 0, 0, 0), 1),
                                    ("the left stick", [], (-0.8, 0, 0, 0), -1),
                                    ("the D-pad", [PAD_LEFT], (0, 0, 0, 0), -1)):
        before = ship_x(browser.canvas_rgb())
        browser.pad(buttons, axes)
        moved = canvas_when(browser, lambda rgb: before is not None and ship_x(rgb) is not None
                            and (ship_x(rgb) - before) * way > 20)
        browser.pad()
        after = ship_x(moved)
        check(engine, before is not None and after is not None and (after - before) * way > 20,
              "%s moves the ship %s" % (how, "left" if way < 0 else "right"))
    time.sleep(0.2)
    quiet = canvas_when(browser, lambda rgb: not columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
    browser.pad([PAD_RIGHT_TRIGGER])
    firing = canvas_when(browser, lambda rgb: columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
    browser.pad()
    check(engine, not columns_of(quiet, PULSE_CYAN, 0, SCREEN_H)
          and columns_of(firing, PULSE_CYAN, 0, SCREEN_H), "the pad's right trigger fires")


def hidden_tab_checks(engine, browser):
    """In play, a hidden tab stops the game and its clock; back in front, the page waits under
    its cover, and a key goes on from where the game stopped."""
    state = "[zorblaxSite.figures.flips, zorblaxSite.now()]"
    other = browser.hide_page()
    hidden = browser.wait_for(lambda: browser.evaluate("document.hidden"), timeout=5)
    time.sleep(0.5)
    flips, clock = browser.evaluate(state)
    time.sleep(2)
    check(engine, hidden and browser.evaluate(state) == [flips, clock],
          "a hidden tab stops the game: no frames, and the clock stands still")
    browser.show_page(other)
    covered = browser.wait_for(lambda: not browser.evaluate(
        "document.hidden || document.getElementById('cover').hidden"), timeout=5)
    time.sleep(0.5)
    check(engine, covered and browser.evaluate(state) == [flips, clock],
          "back in front, the page waits under its cover with the game still stopped")
    browser.key("Space")
    going = browser.wait_for(lambda: browser.evaluate(
        "document.getElementById('cover').hidden"), timeout=5)
    time.sleep(0.3)
    flips_after, clock_after = browser.evaluate(state)
    check(engine, going and flips_after > flips and 0 < clock_after - clock < 3000,
          "a key takes the cover away and the game goes on from where it stopped")


PLAY_AGAIN = """(() => {
    const again = document.getElementById('play-again');
    const r = again.getBoundingClientRect();
    return again.hidden || r.width === 0 ? null : [r.left + r.width / 2, r.top + r.height / 2];
})()"""


def play_again_checks(engine, browser, title_ref):
    """Escape in the menu ends the game; Play again starts it anew from its title, with one
    picture asked for a display refresh as before."""
    starts = browser.figures()["starts"]
    browser.key("Escape")
    ended = browser.wait_for(lambda: browser.figures()["exitStatus"] == 0, timeout=5)
    button = browser.wait_for(lambda: browser.evaluate(PLAY_AGAIN), timeout=5)
    check(engine, ended and button, "Escape in the menu ends the game and the page offers "
          "Play again")
    browser.click_page(*button)
    title = browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=10)
    check(engine, title and browser.figures()["starts"] == starts + 1
          and browser.evaluate("document.getElementById('cover').hidden"),
          "Play again shows the title menu again, pixel for pixel")
    asked, refreshes = browser.evaluate(engines.ONE_DRAWING_CHAIN)
    check(engine, refreshes <= asked <= refreshes + 1,
          "after Play again the page asks for one picture a display refresh (%d in %d)"
          % (asked, refreshes))
    browser.click_picture(START)
    check(engine, canvas_when(browser, lambda rgb: rgb != title_ref) != title_ref,
          "the game started again plays: Start Game leaves the menu")


def main():
    engine = sys.argv[1]
    web, native = (os.path.abspath(path) for path in sys.argv[2:4])
    if engine not in engines.ENGINES:
        print("usage: engines_test.py {%s} WEB NATIVE" % ",".join(engines.ENGINES))
        return 2
    folder = engines.page_folder(web)
    if not folder:
        print("skipped: no browser build in %s (emscripten is not installed)" % web)
        return 77
    missing = engines.installed(engine)
    if missing:
        print("skipped %s: %s (scripts/install-deps.sh test installs it)" % (engine, missing))
        return 77
    with screenshot_folder("ZORBLAX_WEB_KEEP") as work:
        title_ref, banner_ref = map(rgb_of_png, scripted_frames(native, work))
        shot = lambda name: os.path.join(work, "%s-%s.png" % (engine, name))  # noqa: E731
        with engines.RecordingServer(folder) as server, engines.start(engine) as browser:
            reach_play(engine, browser, server, title_ref, banner_ref, shot)
            play_checks(engine, browser, title_ref, shot)
            if browser.touches:
                touch_checks(engine, browser, server, title_ref, banner_ref)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except ProgramFailed as failure:
        print("FAIL", failure, flush=True)
        sys.exit(1)
