#!/usr/bin/python3
"""The browser page's figures, measured and reported, never judged: the play loop's frames per
second in headless chromium against the scripted platform on the same machine, the time from
the link to the first title frame (on a cold cache over a throttled 9 Mbit/s link with a 60 ms
round trip, and unthrottled), the weight of the site's files (each gzipped), and in each
browser engine installed (chromium, Firefox ESR, WebKitGTK) the game's frames and the display's
refreshes a second in play, and the browser's processor time meanwhile.

Usage: bench/web_figures.py WEB_BUILD_DIR NATIVE_BUILD_DIR
Environment: ROUNDS (play measurements, default 3), SECONDS (each, default 4), LOADS (page
loads timed, default 5), FRAMES (scripted frames a native measurement, default 100000), ENGINES
(the engines compared, default "chromium firefox webkit"; an engine not installed says so).
"""

import gzip
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from devtools import Browser, PageServer  # noqa: E402
import engines  # noqa: E402
from engines_test import play_rates  # noqa: E402

START = (150, 84)


def flips(browser):
    return browser.figures()["flips"]


def rate(browser, seconds):
    """Frames flipped per second over `seconds` of play: fire held, the ship swept both ways."""
    before, started = flips(browser), time.time()
    browser.key_event("keyDown", "Space")
    while time.time() - started < seconds:
        for key in ("Left", "Right"):
            browser.key_event("keyDown", key)
            time.sleep(min(1.0, max(0.0, seconds - (time.time() - started)) / 2))
            browser.key_event("keyUp", key)
    browser.key_event("keyUp", "Space")
    return (flips(browser) - before) / (time.time() - started)


def first_picture(browser, url):
    browser.open(url)
    browser.wait_for(lambda: (browser.figures() or {}).get("firstPictureMs", -1) > 0, timeout=60)
    return browser.figures()["firstPictureMs"]


def throttled_first_frames(server, loads):
    """The first title frame after the link on a cold cache over a 9 Mbit/s link with a 60 ms
    round trip: each load in a fresh browser, with chromium's network throttling."""
    times = []
    for _ in range(loads):
        with Browser() as browser:
            browser.send("Network.enable")
            browser.send("Network.emulateNetworkConditions", offline=False, latency=60,
                         downloadThroughput=9e6 / 8, uploadThroughput=9e6 / 8)
            times.append(first_picture(browser, server.url))
    return times


def browser_figures(server, rounds, seconds, loads):
    first_frames = []
    with Browser() as browser:
        for _ in range(loads):
            first_frames.append(first_picture(browser, server.url + "index.html?%d" % time.time()))
        browser.click_page(*browser.page_point((10, 10)))
        before = flips(browser)
        time.sleep(seconds)
        menu = (flips(browser) - before) / seconds
        browser.click_picture(START)
        time.sleep(0.5)
        browser.key("Escape")
        time.sleep(0.3)
        browser.key("A")
        time.sleep(0.5)
        play = [rate(browser, seconds) for _ in range(rounds)]
        browser.key("Escape")
    return first_frames, menu, play


def engine_figures(server, name, rounds, seconds):
    """Frames and display refreshes a second in each round of play in that engine, and the
    browser's processor time meanwhile as a share of one core."""
    with engines.start(name) as browser:
        browser.open(server.url + "index.html")
        browser.wait_for(lambda: (browser.figures() or {}).get("flips", 0) > 0, timeout=40)
        browser.click_page(*browser.page_point((10, 10)))
        time.sleep(0.3)
        browser.click_picture(START)
        time.sleep(0.5)
        browser.key("Escape")
        time.sleep(0.3)
        browser.key("Enter")
        time.sleep(0.5)
        cpu, started = engines.tree_cpu_seconds(browser.browser_pid()), time.time()
        rates = [play_rates(browser, seconds) for _ in range(rounds)]
        share = (engines.tree_cpu_seconds(browser.browser_pid()) - cpu) / (time.time() - started)
        return rates, share


def native_play(native, frames):
    bench = os.path.join(native, "bench", "bench_program_play_script")
    if not os.path.exists(bench):
        return None
    done = subprocess.run([bench, "--frames=%d" % frames], capture_output=True, text=True,
                          cwd=os.path.join(native, "content"), timeout=600)
    if done.returncode != 0:
        return "%s exited with status %d: %s" % (bench, done.returncode,
                                                 done.stderr.strip() or "nothing on stderr")
    out = done.stdout
    found = re.findall(r"^frames_per_s ([\d.]+)", out, re.MULTILINE)
    return float(found[-1]) if found else out.strip()


def download_sizes(site):
    sizes = {}
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            raw = f.read()
        sizes[name] = (len(raw), len(gzip.compress(raw, 9)))
    return sizes


def main():
    web, native = (os.path.abspath(p) for p in sys.argv[1:3])
    rounds = int(os.environ.get("ROUNDS", 3))
    seconds = float(os.environ.get("SECONDS", 4))
    loads = int(os.environ.get("LOADS", 5))
    frames = int(os.environ.get("FRAMES", 100000))

    site = os.path.join(web, "site")
    sizes = download_sizes(site)
    print("the site's files                      bytes    gzipped")
    for name, (raw, packed) in sizes.items():
        print("  %-32s %9d %10d" % (name, raw, packed))
    print("  %-32s %9d %10d" % ("total", sum(r for r, _ in sizes.values()),
                                sum(p for _, p in sizes.values())))

    with PageServer(site) as server:
        throttled = throttled_first_frames(server, loads)
        first_frames, menu, play = browser_figures(server, rounds, seconds, loads)
    print("first title frame after the link, cold cache, 9 Mbit/s and 60 ms round trip: "
          "median %.0f ms (%s)" % (statistics.median(throttled),
                                   ", ".join("%.0f" % t for t in throttled)))
    print("first title frame after the link, unthrottled: median %.0f ms (%s)"
          % (statistics.median(first_frames), ", ".join("%.0f" % t for t in first_frames)))
    print("title menu in chromium: %.0f frames/s" % menu)
    print("play in chromium: median %.0f frames/s (%s)"
          % (statistics.median(play), ", ".join("%.0f" % p for p in play)))
    for name in os.environ.get("ENGINES", " ".join(engines.ENGINES)).split():
        missing = engines.installed(name)
        if missing:
            print("play in %s: not measured, %s" % (name, missing))
            continue
        with engines.RecordingServer(engines.page_folder(web)) as server:
            rates, share = engine_figures(server, name, rounds, seconds)
        print("play in %s: median %.0f frames/s, %.1f display refreshes/s (%s), browser %.0f%% "
              "of a core" % (name, statistics.median(f for _, f in rates),
                            statistics.median(r for r, _ in rates),
                            ", ".join("%.0f/%.1f" % (f, r) for r, f in rates), 100 * share))
    scripted = native_play(native, frames)
    if isinstance(scripted, float):
        print("play on the native scripted platform: %.0f frames/s; chromium %.2f of it"
              % (scripted, statistics.median(play) / scripted))
    else:
        print("play on the native scripted platform: %s" % (scripted or "not built"))


if __name__ == "__main__":
    main()
