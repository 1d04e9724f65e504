#!/usr/bin/python3
"""The real game where no window can be opened: with no display to reach it must say so in one
line on stderr (and nothing else there) and end with status 1 at once, not run on unseen. Two
ways a player meets it: no DISPLAY at all (a plain SSH session), and a DISPLAY whose server is
not there.

Usage: no_display_test.py BUILD_DIR
"""

import os
import subprocess
import sys


def absent_display():
    """A display number that no X server on this machine holds."""
    number = 700 + os.getpid() % 200
    while (os.path.exists("/tmp/.X11-unix/X%d" % number)
           or os.path.exists("/tmp/.X%d-lock" % number)):
        number += 1
    return ":%d" % number


def main():
    build = os.path.abspath(sys.argv[1])
    if os.path.exists("/dev/dri"):
        # SDL can show the game full screen on a graphics card's console without any display.
        print("skipped: this machine has a graphics card the game could open its screen on")
        return 77
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    failures = 0
    for name, display in (("no DISPLAY", None), ("a DISPLAY with no server", absent_display())):
        env = dict(base)
        if display:
            env["DISPLAY"] = display
        try:
            run = subprocess.run([os.path.join(build, "zorblax")],
                                 cwd=os.path.join(build, "content"), env=env,
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=10)
        except subprocess.TimeoutExpired:
            print("FAIL with %s the game ran on instead of ending" % name)
            failures += 1
            continue
        # Nothing else either: the libraries under the game keep their complaints to themselves.
        ours = run.stderr.splitlines()
        good = (run.returncode == 1 and len(ours) == 1
                and ours[0].startswith("zorblax: cannot open a window: ")
                and len(ours[0]) > len("zorblax: cannot open a window: "))
        print("ok  " if good else "FAIL", "with %s the game ends with status %d and says %r"
              % (name, run.returncode, ours))
        failures += not good
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
