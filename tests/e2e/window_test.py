#!/usr/bin/python3
"""The real game in a real window: started under Xvfb in its content directory, driven with
xdotool as a player would, its window captured and compared with what the scripted platform
draws for the same moment. Exits non-zero on the first check that fails.

Usage: window_test.py BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay, protocol

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from scripted_frames import START, scripted_frames  # noqa: E402

SCREEN_W, SCREEN_H = 320, 240
DISPLAY_W, DISPLAY_H = 1024, 768

# Scan codes and menu boxes of the game, in screen pixels.
QUIT = (150, 116)
FULLSCREEN_SWITCH = (150, 164)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok  ", message, flush=True)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, timeout=30, **kwargs)


def rgb_of(png, crop=None, scale_to=None):
    """Raw RGB bytes of a PNG file, optionally cropped and point-sampled down."""
    args = ["convert", png]
    if crop:
        args += ["-crop", crop, "+repage"]
    if scale_to:
        args += ["-sample", scale_to]
    args += ["-depth", "8", "rgb:-"]
    return run(*args).stdout


class Xvfb:
    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{DISPLAY_W}x{DISPLAY_H}x24", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class Game:
    """One run of the real game binary in its content directory."""

    def __init__(self, build, env):
        self.env = env
        self.process = subprocess.Popen([os.path.join(build, "zorblax")],
                                        cwd=os.path.join(build, "content"), env=env)
        self.find_window()

    def find_window(self):
        """The game's window; Start opens the screen anew, which makes a new window."""
        found = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^zorblax$")
        self.window = found.split()[-1]
        time.sleep(0.5)

    def xdotool(self, *args):
        return run("xdotool", *args, env=self.env).stdout.decode().strip()

    def capture(self, path, root=False):
        target = "root" if root else self.window
        run("import", "-window", target, path, env=self.env)
        return path

    def click(self, point, root_offset=None, scale=1):
        if root_offset is None:
            self.xdotool("mousemove", "--window", self.window, str(point[0]), str(point[1]))
        else:
            self.xdotool("mousemove", str(root_offset[0] + point[0] * scale + scale // 2),
                         str(root_offset[1] + point[1] * scale + scale // 2))
        time.sleep(0.1)
        # A player's click lasts a moment; the menu samples the button once a frame.
        self.xdotool("mousedown", "1")
        time.sleep(0.15)
        self.xdotool("mouseup", "1")
        time.sleep(0.3)

    def key(self, name, hold=0.15):
        self.xdotool("keydown", name)
        time.sleep(hold)
        self.xdotool("keyup", name)
        time.sleep(0.2)

    def geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in out.splitlines())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the game did not exit")

    def send_close_request(self):
        """WM_DELETE_WINDOW, as a window manager sends it when the close button is pressed."""
        conn = xdisplay.Display(self.env["DISPLAY"])
        window = conn.create_resource_object("window", int(self.window))
        protocols = conn.intern_atom("WM_PROTOCOLS")
        delete = conn.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        # A round trip, not a flush: the X server may drop a client's last requests unread when
        # it sees the connection hang up first, which a busy machine makes likely.
        conn.sync()
        conn.close()


def differing_pixels(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def main():
    build = os.path.abspath(sys.argv[1])
    work = os.environ.get("ZORBLAX_E2E_KEEP") or tempfile.mkdtemp()
    with Xvfb() as server:
        env = dict(os.environ, DISPLAY=server.name, SDL_AUDIODRIVER="dummy")
        title_ref, banner_ref = map(rgb_of, scripted_frames(build, work))
        shot = lambda name: os.path.join(work, name + ".png")

        game = Game(build, env)
        check(game.geometry() == (SCREEN_W, SCREEN_H), "the window is 320 x 240")
        title = rgb_of(game.capture(shot("title")))
        check(title == title_ref, "the title menu equals the scripted frame pixel for pixel")

        game.click(START)
        time.sleep(1.0)
        game.find_window()
        intro = rgb_of(game.capture(shot("intro")))
        check(intro != title and intro.count(0) < len(intro), "Start Game starts the intro")

        game.key("Escape")
        time.sleep(0.5)
        banner = rgb_of(game.capture(shot("banner")))
        check(banner == banner_ref, "Escape leads to the Level 1 banner")

        game.key("Return")
        time.sleep(0.5)
        play = rgb_of(game.capture(shot("play")))
        check(play != banner, "a key starts play")

        before = rgb_of(game.capture(shot("before-left")), crop="320x24+0+200")
        game.key("Left", hold=0.6)
        after = rgb_of(game.capture(shot("after-left")), crop="320x24+0+200")
        check(before != after, "the left arrow moves the ship")

        game.xdotool("keydown", "space")
        time.sleep(0.1)
        firing = rgb_of(game.capture(shot("firing")), crop="320x200+0+0")
        game.xdotool("keyup", "space")
        check(differing_pixels(firing, rgb_of(shot("after-left"), crop="320x200+0+0")) > 0,
              "Space fires")

        game.key("Escape")
        time.sleep(0.8)
        check(rgb_of(game.capture(shot("menu-again"))) == title_ref,
              "Escape ends the game and returns to the title menu")

        # Full screen: the switch changes the label only; Start opens the full-screen picture.
        # A bare X server has no one to grant full screen, so a window manager joins now. It
        # maximises every window, which is why the windowed checks ran without it; from here on
        # the picture is magnified in the window as it is in full screen, and clicks aim at it.
        wm = subprocess.Popen(["matchbox-window-manager", "-use_titlebar", "no"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        scale = min(DISPLAY_W // SCREEN_W, DISPLAY_H // SCREEN_H)
        offset = ((DISPLAY_W - SCREEN_W * scale) // 2, (DISPLAY_H - SCREEN_H * scale) // 2)
        picture_box = "%dx%d+%d+%d" % (SCREEN_W * scale, SCREEN_H * scale, *offset)
        picture_size = "%dx%d" % (SCREEN_W, SCREEN_H)
        before = rgb_of(game.capture(shot("managed"), root=True), crop=picture_box,
                        scale_to=picture_size)
        game.click(FULLSCREEN_SWITCH, root_offset=offset, scale=scale)
        after = rgb_of(game.capture(shot("switched"), root=True), crop=picture_box,
                       scale_to=picture_size)
        check(before == title_ref and after != title_ref, "the switch changes its label")
        game.click(START, root_offset=offset, scale=scale)
        time.sleep(1.0)
        game.find_window()
        state = run("xprop", "-id", game.window, "_NET_WM_STATE", env=env).stdout.decode()
        check("_NET_WM_STATE_FULLSCREEN" in state, "Start opens the screen in full screen")
        game.key("Escape")
        time.sleep(0.8)
        root = game.capture(shot("fullscreen"), root=True)
        check(rgb_of(root, crop=picture_box, scale_to=picture_size) == banner_ref,
              "full screen shows the banner scaled %d times and centred" % scale)
        border = rgb_of(root, crop="%dx%d+0+0" % (DISPLAY_W, offset[1]))
        check(border.count(0) == len(border), "the letterbox around the picture is black")

        game.key("Return")
        time.sleep(0.3)
        game.key("Escape")
        time.sleep(0.8)
        # The window manager takes the first click on a window it did not focus itself; aim it
        # at a spot of the menu that no box covers.
        game.click((10, 10), root_offset=offset, scale=scale)
        menu = rgb_of(game.capture(shot("fullscreen-menu"), root=True), crop=picture_box,
                      scale_to=picture_size)
        game.click(FULLSCREEN_SWITCH, root_offset=offset, scale=scale)
        toggled = rgb_of(game.capture(shot("fullscreen-toggled"), root=True), crop=picture_box,
                         scale_to=picture_size)
        check(menu == after and toggled == title_ref,
              "back in the menu in full screen, the pointer still hits the switch")
        game.click(QUIT, root_offset=offset, scale=scale)
        check(game.wait_exit() == 0, "Quit Game in full screen ends the program with status 0")
        wm.terminate()
        wm.wait()

        game = Game(build, env)
        game.send_close_request()
        check(game.wait_exit() == 0, "a close request from the window manager ends it with 0")

        game = Game(build, env)
        game.key("Escape")
        check(game.wait_exit() == 0, "Escape in the title menu ends it with 0")


if __name__ == "__main__":
    try:
        main()
    except (Failure, subprocess.CalledProcessError) as error:
        print("FAIL", error, file=sys.stderr)
        sys.exit(1)
