#!/usr/bin/python3
"""The game in a browser page: the built site served on 127.0.0.1 by its own server, loaded in
headless chromium, played over the DevTools protocol as a player would, and its canvas compared
pixel for pixel with what the scripted platform draws for the same moment: with keyboard and
mouse, then on a touch-only phone, then with a pad alone; its sounds against the build's WAV
files; installed and offline; and hidden behind another tab in chromium with a window under
Xvfb. Exits non-zero on the first check that fails, 77 when there is no page to test (no
emscripten, which the build says).

Usage: page_test.py WEB_BUILD_DIR NATIVE_BUILD_DIR
Environment: ZORBLAX_WEB_KEEP=DIR keeps the screenshots there.
"""

import array
import base64
import os
import re
import shutil
import sys
import time
import wave

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(os.path.dirname(here), "support")]
from devtools import (Browser, Failure, PageServer, SCREEN_H, SCREEN_W, Xvfb,  # noqa: E402
                      cpu_seconds)
import engines  # noqa: E402
from programs import ProgramFailed, run  # noqa: E402
from scripted_frames import START, screenshot_folder, scripted_frames  # noqa: E402

# Menu boxes in picture pixels, and the pointer positions at their edges that hit or miss.
QUIT = (150, 116)
SWITCH = (150, 164)
SWITCH_FIRST, SWITCH_LAST = 102, 218  # x that hit the full-screen switch at y 162 to 166


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok  ", message, flush=True)


def rgb_of_png(path):
    return run(["convert", path, "-depth", "8", "rgb:-"]).stdout


# Colours of the game's own art: the ship's blue hull and the cyan of the first gun's shots.
SHIP_BLUE = bytes.fromhex("3a7bd5")
PULSE_CYAN = bytes.fromhex("60e8ff")


def columns_of(rgb, colour, top, bottom):
    """The x of every pixel of that colour in rows top to bottom - 1."""
    found = []
    for y in range(top, bottom):
        row = rgb[y * SCREEN_W * 3:(y + 1) * SCREEN_W * 3]
        found += [x for x in range(SCREEN_W) if row[x * 3:x * 3 + 3] == colour]
    return found


def ship_x(rgb):
    hull = columns_of(rgb, SHIP_BLUE, 200, SCREEN_H)
    return sum(hull) / len(hull) if hull else None


def settled(browser, pause=0.3):
    time.sleep(pause)
    return browser.canvas_rgb()


def canvas_when(browser, condition, timeout=10):
    """The canvas once it meets the condition, or the last one read when the time is up: a
    loaded machine may take a while to draw what a key or a click asked for."""
    found = browser.wait_for(lambda: (lambda rgb: rgb if condition(rgb) else None)(
        browser.canvas_rgb()), timeout=timeout)
    return found if found is not None else browser.canvas_rgb()


def check_pointer_mapping(browser, title_ref, window, scale):
    """At this window size the picture shows at `scale`, and the pointer lands on the very
    picture pixels: the switch's outermost hitting columns toggle it, the next ones do not."""
    browser.set_window(*window)
    time.sleep(0.3)
    rect = browser.canvas_rect()
    check(rect[2] == SCREEN_W * scale and rect[3] == SCREEN_H * scale,
          "a %dx%d window shows the picture %d times magnified" % (window + (scale,)))
    for miss, hit in ((SWITCH_FIRST - 1, SWITCH_FIRST), (SWITCH_LAST + 1, SWITCH_LAST)):
        browser.click_picture((miss, SWITCH[1]))
        unchanged = settled(browser) == title_ref
        browser.click_picture((hit, SWITCH[1]))
        toggled = canvas_when(browser, lambda rgb: rgb != title_ref) != title_ref
        browser.click_picture((hit, SWITCH[1]))
        back = canvas_when(browser, lambda rgb: rgb == title_ref) == title_ref
        check(unchanged and toggled and back,
              "at %dx, x %d misses the switch and x %d hits it" % (scale, miss, hit))


def check_refit(browser):
    """A change of window size or device-pixel ratio refits the picture: whole magnifications
    in device pixels where one fits, shrunk to fit the stage (never cropped) where none does."""
    for window, ratio, device_scale in (((1100, 860), 1.5, 4), ((1100, 860), 2, 6),
                                        ((1100, 860), 1, 3), ((300, 250), 1, None)):
        browser.set_window(*window, ratio=ratio)
        time.sleep(0.3)
        left, top, width, height = browser.canvas_rect()
        stage = browser.element_rect("stage")
        inside = (left >= stage[0] - 0.5 and top >= stage[1] - 0.5
                  and left + width <= stage[0] + stage[2] + 0.5
                  and top + height <= stage[1] + stage[3] + 0.5)
        if device_scale:
            fits = (abs(width * ratio - SCREEN_W * device_scale) < 0.5
                    and abs(height * ratio - SCREEN_H * device_scale) < 0.5)
            what = "%d device pixels a picture pixel" % device_scale
        else:
            fits = (width < SCREEN_W and abs(width / height - SCREEN_W / SCREEN_H) < 0.01
                    and (abs(width - stage[2]) < 0.5 or abs(height - stage[3]) < 0.5))
            what = "the picture shrunk to fit"
        check(inside and fits, "a %dx%d window at ratio %g shows %s (%s)"
              % (window + (ratio, what, [round(v, 1) for v in (width, height)])))


def play_again(browser, title_ref, how):
    """After the game has ended, Play again starts it anew from its title."""
    ended = browser.wait_for(lambda: browser.figures()["exitStatus"] == 0, timeout=5)
    shown = browser.wait_for(lambda: browser.element_rect("play-again"), timeout=5)
    check(ended and shown, "%s ends the game and the page offers Play again" % how)
    starts = browser.figures()["starts"]
    browser.click_element("play-again")
    title = browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=10)
    check(title and browser.figures()["starts"] == starts + 1
          and browser.evaluate("document.getElementById('cover').hidden"),
          "Play again after %s shows the title menu again, pixel for pixel" % how)
    asked, refreshes = browser.evaluate(engines.ONE_DRAWING_CHAIN)
    check(refreshes <= asked <= refreshes + 1,
          "after %s the page still asks for one picture a display refresh (%d in %d refreshes): "
          "the game's turns learn the display's period from them" % (how, asked, refreshes))



def play_through(browser, server, title_ref, banner_ref, shot):
    started = time.time()
    browser.open(server.url + "index.html")
    shown = browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=30)
    check(shown, "the page shows the title menu equal to the scripted frame pixel for pixel "
          "(%.2f s after loading began)" % (time.time() - started))
    browser.screenshot(shot("title"))
    check(browser.evaluate("parseFloat(document.querySelector('#progress div').style.width)")
          == 100
          and browser.evaluate("document.getElementById('progress').getAttribute("
                               "'aria-valuenow')") == "100",
          "the progress bar counted every byte of the program and its data")

    browser.click_page(*browser.page_point((10, 10)))
    check(browser.evaluate("document.activeElement.id") == "screen"
          and browser.evaluate("document.getElementById('cover').hidden"),
          "the first click takes the cover away and gives the canvas the focus")
    check(settled(browser) == title_ref, "that click is no click in the menu")

    browser.click_picture(START)
    intro = canvas_when(browser, lambda rgb: rgb != title_ref and rgb.count(0) < len(rgb))
    browser.screenshot(shot("intro"))
    check(intro != title_ref and intro.count(0) < len(intro), "Start Game starts the intro")

    browser.key("Escape")
    check(browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=5),
          "Escape shows the Level 1 banner equal to the scripted banner")
    browser.screenshot(shot("banner"))

    browser.key("Enter")
    play = canvas_when(browser, lambda rgb: rgb != banner_ref)
    check(play != banner_ref, "a key starts play")
    heard = browser.wait_for(lambda: browser.evaluate(
        "(() => { const z = globalThis.zorblaxSound; return !!z && z.musicPeak > 0.001; })()"),
        timeout=5)
    check(heard, "the level's music plays, sequenced in the page")
    browser.screenshot(shot("play"))

    # Each key is held for half a second, and on a loaded machine on until the ship has gone 20
    # pixels its way (10 s at most). The ship ends up left of its start, clear of the middle
    # barrier, which would stop the shots below.
    # Before Numpad4 the page is clicked beside the picture, and before Right it loses the
    # focus without the browser saying it is back: the click keeps the keyboard with the game,
    # and a key on the page gives it back.
    for key, way in (("Left", -1), ("Numpad4", -1), ("Right", 1)):
        if key == "Numpad4":
            browser.click_page(5, 5)
        elif key == "Right":
            browser.evaluate("window.dispatchEvent(new Event('blur'))")
            time.sleep(0.1)
        before = ship_x(browser.canvas_rgb())
        browser.key_event("keyDown", key)
        time.sleep(0.5)
        moved = canvas_when(browser, lambda rgb: before is not None and ship_x(rgb) is not None
                            and (ship_x(rgb) - before) * way > 20)
        browser.key_event("keyUp", key)
        after = ship_x(moved)
        check(before is not None and after is not None and (after - before) * way > 20,
              "%s moves the ship %s" % (key, "left" if way < 0 else "right"))
        time.sleep(0.1)

    browser.key("Tab", hold=0.3)
    check(browser.evaluate("document.activeElement.id") == "screen",
          "Tab stays with the game instead of moving the focus")

    quiet = settled(browser, 0.1)
    browser.key_event("keyDown", "Space")
    firing = canvas_when(browser, lambda rgb: columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
    browser.screenshot(shot("firing"))
    browser.key_event("keyUp", "Space")
    shots = columns_of(firing, PULSE_CYAN, 0, SCREEN_H)
    muzzle = ship_x(firing)
    check(not columns_of(quiet, PULSE_CYAN, 0, SCREEN_H) and shots
          and all(abs(x - muzzle) <= 2 for x in shots),
          "Space fires: a shot flies up from the ship's muzzle")

    # Paused, two canvases half a second apart are the same; the pause may take a moment to
    # begin on a loaded machine, so the pair is looked for a few times.
    browser.key("P")
    for _ in range(10):
        paused = settled(browser, 0.3)
        still = settled(browser, 0.5)
        if paused == still:
            break
    browser.screenshot(shot("paused"))
    check(paused == still and paused != firing, "P pauses: the playfield stands still")
    browser.key("P")
    moving = canvas_when(browser, lambda rgb: rgb != still)
    check(moving != still, "P again resumes")

    browser.key("Escape")
    check(browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=5),
          "Escape ends the game and returns to the menu equal to the title frame")

    for window, scale in (((480, 380), 1), ((1100, 860), 3), ((917, 613), 2)):
        check_pointer_mapping(browser, title_ref, window, scale)
    check_refit(browser)
    browser.set_window(1024, 768)
    time.sleep(0.3)

    browser.click_picture(SWITCH)
    browser.click_picture(START)
    time.sleep(1.0)
    full = browser.evaluate("document.fullscreenElement && document.fullscreenElement.id")
    check(full == "stage", "Start with the switch on takes the page to full screen")
    browser.screenshot(shot("fullscreen-intro"))
    browser.key("Escape")
    banner = browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=5)
    rect = browser.canvas_rect()
    print(banner, rect)
    check(banner and rect == [32, 24, 960, 720],
          "full screen shows the banner three times magnified and centred on black")
    browser.screenshot(shot("fullscreen-banner"))
    browser.key("Enter")
    time.sleep(0.3)
    browser.key("Escape")
    browser.wait_for(lambda: browser.canvas_rgb() not in (banner_ref, title_ref), timeout=5)
    time.sleep(0.5)
    browser.click_picture(SWITCH)
    check(settled(browser) == title_ref,
          "back in the menu in full screen, the pointer still hits the switch")
    browser.click_picture(START)
    time.sleep(0.5)
    check(not browser.evaluate("document.fullscreenElement"),
          "Start with the switch off brings the page back from full screen")
    browser.key("Escape")
    browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=5)
    browser.key("Enter")
    time.sleep(0.3)
    browser.key("Escape")
    check(browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=5),
          "and the next game ends in the menu again")

    browser.click_picture(QUIT)
    ended = browser.wait_for(lambda: browser.figures()["exitStatus"] == 0, timeout=5)
    status = browser.evaluate("document.getElementById('status').textContent")
    check(ended and "ended" in status, "Quit Game ends the program and the page says so")
    browser.screenshot(shot("ended"))
    # The sound ends with the program, and nothing calls into it afterwards.
    time.sleep(0.5)
    check(browser.evaluate("globalThis.zorblaxSound.context.state") == "closed",
          "the sound ends with the program")
    play_again(browser, title_ref, "Quit Game")
    # The new game has the keyboard at once: Escape in its menu quits it.
    browser.key("Escape")
    play_again(browser, title_ref, "Escape in the menu")
    browser.click_picture(START)
    check(canvas_when(browser, lambda rgb: rgb != title_ref) != title_ref,
          "the game started again plays: Start Game leaves the menu")
    errors = browser.console_errors()
    check(not errors, "the page reported no errors %s" % (errors or ""))


def sound_names(content):
    """The sound of each event slot, as data/sounds.txt lists them."""
    with open(os.path.join(content, "data", "sounds.txt")) as f:
        values = [line.split("//")[0].strip() for line in f]
    values = [value for value in values if value]
    return values[1:1 + int(values[0])]


def wav_samples(path):
    with wave.open(path) as w:
        return array.array("h", w.readframes(w.getnframes()))


def check_sounds(browser, web, native):
    """The page renders each effect from its text source with the game's synthesizer: the
    samples it hands to WebAudio are those of the build's WAV files, sample for sample."""
    rendered = browser.evaluate("""(() => {
        const z = globalThis.zorblaxSound;
        if (!z) return null;
        return z.buffers.map(buffer => {
            if (!buffer) return null;
            const floats = buffer.getChannelData(0);
            const samples = new Int16Array(floats.length);
            for (let i = 0; i < floats.length; ++i) samples[i] = Math.round(floats[i] * 32768);
            const bytes = new Uint8Array(samples.buffer);
            let text = '';
            for (let i = 0; i < bytes.length; i += 8192)
              text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
            return btoa(text);
        });
    })()""")
    check(rendered is not None, "the page has WebAudio and loaded its sounds")
    names = sound_names(os.path.join(web, "content"))
    differing = {}
    for build in (web, native):
        for slot, name in enumerate(names):
            wav = os.path.join(build, "content", "sound", name + ".wav")
            if name == "none" or not os.path.exists(wav):
                continue
            page = array.array("h", base64.b64decode(rendered[slot] or ""))
            built = wav_samples(wav)
            if page != built:
                off = sum(1 for a, b in zip(page, built) if a != b) + abs(len(page) - len(built))
                differing.setdefault(build, []).append("%s (%d of %d)" % (name, off, len(built)))
    check(len(names) > 0 and web not in differing,
          "the page's %d rendered sounds equal the browser build's WAV files sample for sample %s"
          % (len(names), differing.get(web, "")))
    print("     against the native build's WAV files: %s"
          % ("sample for sample the same" if native not in differing
             else "differing in " + ", ".join(differing[native])), flush=True)


def check_phone(site, title_ref, banner_ref):
    """A touch-only phone in portrait plays by touch alone: the controls appear with the first
    touch, below the picture, which fills the width; a tap in the menu clicks where it lands,
    Back cuts the story short, a tap dismisses the banner, and the controls move and fire."""
    with PageServer(site) as server, Browser() as browser:
        browser.phone(390, 844)
        browser.open(server.url)
        check(browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=30),
              "a phone shows the title")
        browser.tap(195, 300)
        rect = browser.canvas_rect()
        controls = [browser.element_rect(name) for name in ("controls-move", "controls-act")]
        check(browser.evaluate("document.getElementById('cover').hidden")
              and browser.evaluate("document.body.classList.contains('touch')")
              and abs(rect[2] - 390) < 1 and abs(rect[3] - 292.5) < 1
              and all(c and c[1] >= rect[1] + rect[3] - 0.5 and c[3] > 0 for c in controls)
              and browser.evaluate("document.scrollingElement.scrollHeight <= innerHeight"),
              "the first tap takes the cover away; the picture fills the width, the controls "
              "stand below it and nothing scrolls (picture %s, controls %s)" % (rect, controls))
        check(settled(browser) == title_ref, "that tap is no tap in the menu")

        browser.tap(*browser.page_point(START))
        intro = canvas_when(browser, lambda rgb: rgb != title_ref and rgb.count(0) < len(rgb))
        check(intro != title_ref, "a tap on Start Game starts the intro")
        browser.tap(*browser.centre_of("[data-code=Escape]"))
        check(browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=5),
              "Back cuts the story short: the Level 1 banner")
        browser.tap(*browser.page_point((160, 60)))
        play = canvas_when(browser, lambda rgb: rgb != banner_ref)
        check(play != banner_ref, "a tap on the picture dismisses the banner: play begins")

        for name, way in (("ArrowLeft", -1), ("ArrowRight", 1)):
            before = ship_x(browser.canvas_rgb())
            x, y = browser.centre_of("[data-code=%s]" % name)
            browser.touch("touchStart", [(x, y, 1)])
            moved = canvas_when(browser, lambda rgb: before is not None and ship_x(rgb) is not None
                                and (ship_x(rgb) - before) * way > 20)
            browser.touch("touchEnd", [])
            after = ship_x(moved)
            check(before is not None and after is not None and (after - before) * way > 20,
                  "holding %s moves the ship that way" % name)
        # Fire held while a second finger moves the ship.
        fire = browser.centre_of("[data-code=Space]")
        left = browser.centre_of("[data-code=ArrowLeft]")
        before = ship_x(browser.canvas_rgb())
        browser.touch("touchStart", [(fire[0], fire[1], 2)])
        browser.touch("touchStart", [(fire[0], fire[1], 2), (left[0], left[1], 3)])
        firing = canvas_when(browser, lambda rgb: columns_of(rgb, PULSE_CYAN, 0, SCREEN_H)
                             and ship_x(rgb) is not None and before - ship_x(rgb) > 10)
        browser.touch("touchEnd", [])
        check(columns_of(firing, PULSE_CYAN, 0, SCREEN_H) and before - ship_x(firing) > 10,
              "FIRE fires while another finger moves the ship")
        errors = browser.console_errors()
        check(not errors, "the phone's page reported no errors %s" % (errors or ""))


# The browser's standard pad layout.
PAD_A, PAD_RIGHT_TRIGGER, PAD_BACK, PAD_START, PAD_LEFT = 0, 7, 8, 9, 14


def check_pad(site, title_ref, banner_ref):
    """A pad alone plays: a button takes the cover away, the right stick brings the pointer to
    Start Game and A clicks it, Back cuts the story short, a button dismisses the banner, the
    D-pad and the left stick move the ship, the right trigger fires and Start pauses."""
    with PageServer(site) as server, Browser() as browser:
        browser.plug_pad()
        browser.open(server.url)
        check(browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=30),
              "with a pad plugged in the page shows the title")
        browser.pad_press(PAD_A)
        check(browser.evaluate("document.getElementById('cover').hidden")
              and settled(browser) == title_ref,
              "a pad button takes the cover away, and is no click in the menu")

        # Up with the right stick until the pad's pointer stands on Start Game.
        start_y = browser.page_point(START)[1]
        browser.pad(axes=(0, 0, 0, -0.45))
        on_start = browser.wait_for(lambda: (lambda r: r and r[1] <= start_y)(
            browser.element_rect("pad-pointer")), timeout=10, step=0.02)
        browser.pad()
        marker = browser.element_rect("pad-pointer")
        check(on_start and abs(marker[1] - start_y) < 6,
              "the right stick moves the pointer, which the page shows (%s, Start at %.0f)"
              % (marker, start_y))
        browser.pad_press(PAD_A)
        intro = canvas_when(browser, lambda rgb: rgb != title_ref and rgb.count(0) < len(rgb))
        check(intro != title_ref, "A clicks Start Game: the intro")
        browser.pad_press(PAD_BACK)
        check(browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=5),
              "Back cuts the story short: the Level 1 banner")
        browser.pad_press(PAD_A)
        play = canvas_when(browser, lambda rgb: rgb != banner_ref)
        check(play != banner_ref, "a pad button dismisses the banner")

        # Both ways left, so the ship ends clear of the middle barrier, which would stop the
        # shots.
        for how, buttons, axes, way in (("the D-pad", [PAD_LEFT], (0, 0, 0, 0), -1),
                                        ("the left stick", [], (-0.8, 0, 0, 0), -1)):
            before = ship_x(browser.canvas_rgb())
            browser.pad(buttons, axes)
            moved = canvas_when(browser, lambda rgb: before is not None and ship_x(rgb) is not None
                                and (ship_x(rgb) - before) * way > 20)
            browser.pad()
            after = ship_x(moved)
            check(before is not None and after is not None and (after - before) * way > 20,
                  "%s moves the ship" % how)
        browser.pad([PAD_RIGHT_TRIGGER])
        firing = canvas_when(browser, lambda rgb: columns_of(rgb, PULSE_CYAN, 0, SCREEN_H))
        browser.pad()
        check(columns_of(firing, PULSE_CYAN, 0, SCREEN_H), "the right trigger fires")
        browser.pad_press(PAD_START)
        for _ in range(10):
            paused = settled(browser, 0.3)
            still = settled(browser, 0.5)
            if paused == still:
                break
        check(paused == still, "Start pauses")
        errors = browser.console_errors()
        check(not errors, "the pad's page reported no errors %s" % (errors or ""))


def check_hidden_tab(site, title_ref, banner_ref):
    """In play, a hidden tab suspends the game: no frames, its clock stands still and its
    renderer takes under 5% of a core; back in front, the page waits under a cover for the
    player, and a key resumes the game where it was."""
    with Xvfb() as display, PageServer(site) as server, \
            Browser(display=display.name) as browser:
        browser.open(server.url)
        browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=30)
        browser.click_page(*browser.page_point((10, 10)))
        browser.click_picture(START)
        time.sleep(0.5)
        browser.key("Escape")
        browser.wait_for(lambda: browser.canvas_rgb() == banner_ref, timeout=5)
        browser.key("Enter")
        canvas_when(browser, lambda rgb: rgb != banner_ref)
        time.sleep(1)
        state = "[zorblaxSite.figures.flips, zorblaxSite.now()]"

        other = browser.hide_page()
        hidden = browser.wait_for(lambda: browser.evaluate("document.hidden"), timeout=5)
        time.sleep(0.5)
        flips, clock = browser.evaluate(state)
        cpu, wall = cpu_seconds(browser.chromium.process.pid), time.time()
        time.sleep(6)
        share = (cpu_seconds(browser.chromium.process.pid) - cpu) / (time.time() - wall)
        flips_after, clock_after = browser.evaluate(state)
        check(hidden and share < 0.05 and flips_after == flips and clock_after == clock,
              "a hidden tab stops the game: no frames, the clock stands still, %.1f%% of a core"
              % (100 * share))

        browser.show_page(other)
        covered = browser.wait_for(lambda: not browser.evaluate(
            "document.getElementById('cover').hidden"), timeout=5)
        back = settled(browser, 0.5)
        later = settled(browser, 1.0)
        check(covered and back == later and browser.evaluate(state) == [flips, clock],
              "back in front, the page waits under its cover with the game still stopped")
        browser.key("Space")
        moving = canvas_when(browser, lambda rgb: rgb != later)
        clock_moving = browser.evaluate(state)[1]
        check(moving != later and browser.evaluate("document.getElementById('cover').hidden")
              and 0 < clock_moving - clock < 3000,
              "a key takes the cover away and the game goes on from where it stopped, the "
              "hidden time left out of its clock")


def check_installable_offline(site, title_ref, work):
    """One visit installs the service worker and leaves the page installable; a new version of
    the site replaces the kept one on the next visit; with the server gone the page still loads
    and shows its title."""
    served = os.path.join(work, "served-site")
    shutil.copytree(site, served)
    server = PageServer(served)
    with server, Browser() as browser:
        browser.open(server.url)
        check(browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=30),
              "a first visit shows the title")
        controlled = browser.wait_for(
            lambda: browser.evaluate("!!navigator.serviceWorker.controller"), timeout=20)
        errors = browser.send("Page.getInstallabilityErrors")["installabilityErrors"]
        check(controlled and not errors,
              "the service worker takes the page and chromium finds it installable %s"
              % (errors or ""))
        first = browser.evaluate("caches.keys()")

        with open(os.path.join(served, "sw.js")) as f:
            worker = f.read()
        with open(os.path.join(served, "sw.js"), "w") as f:
            f.write(re.sub(r"var VERSION = '[^']*'", "var VERSION = 'next'", worker))
        with open(os.path.join(served, "index.html")) as f:
            page = f.read()
        with open(os.path.join(served, "index.html"), "w") as f:
            f.write(page.replace("</title>", "</title><meta name=\"version\" content=\"next\">"))
        marked = "!!document.querySelector('meta[name=version]')"
        browser.open(server.url)
        browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=30)
        fresh = browser.evaluate(marked)
        # Chromium puts off a worker's update while the page keeps it busy, as the running
        # game does, for up to a minute; on a quiet page of the site it comes at once.
        icon = re.search(r'rel="icon" type="image/png" href="([^"]+)"', page).group(1)
        browser.open(server.url + icon)
        replaced = browser.wait_for(
            lambda: browser.evaluate("caches.keys()") == ["zorblax-next"], timeout=20)
        check(len(first) == 1 and fresh and replaced,
              "the next visit gets the new version, which replaces the kept one (%s)" % first)

        server.stop()
        browser.open(server.url)
        offline = browser.wait_for(lambda: browser.canvas_rgb() == title_ref, timeout=30)
        check(offline and browser.evaluate(marked),
              "with the server gone the page loads from what was kept and shows the title")


def main():
    web, native = (os.path.abspath(path) for path in sys.argv[1:3])
    site = os.path.join(web, "site")
    if not os.path.exists(os.path.join(site, "index.html")):
        print("skipped: no browser site in %s (emscripten is not installed)" % site)
        return 77
    with screenshot_folder("ZORBLAX_WEB_KEEP") as work:
        title_ref, banner_ref = map(rgb_of_png, scripted_frames(native, work))
        shot = lambda name: os.path.join(work, name + ".png")  # noqa: E731
        with PageServer(site) as server, Browser() as browser:
            play_through(browser, server, title_ref, banner_ref, shot)
            check_sounds(browser, web, native)
        check_phone(site, title_ref, banner_ref)
        check_pad(site, title_ref, banner_ref)
        check_installable_offline(site, title_ref, work)
        check_hidden_tab(site, title_ref, banner_ref)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except ProgramFailed as failure:
        print("FAIL", failure, flush=True)
        sys.exit(1)
