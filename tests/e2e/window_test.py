#!/usr/bin/python3
"""The real game in a real window: started under Xvfb in its content directory, driven with
xdotool as a player would, its window captured and compared with what the scripted platform
draws for the same moment. Exits non-zero on the first check that fails.

Usage: window_test.py BUILD_DIR
"""

import os
import subprocess
import sys
import time

from Xlib import X, display as xdisplay, protocol

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from programs import ProgramFailed, Started, run as run_program, start_xvfb  # noqa: E402
from scripted_frames import START, screenshot_folder, scripted_frames  # noqa: E402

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
    return run_program(list(args), **kwargs)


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
        self.server, self.name = start_xvfb(DISPLAY_W, DISPLAY_H)
        return self

    def __exit__(self, *exc):
        self.server.stop()


class Game:
    """One run of the real game binary in its content directory."""

    def __init__(self, build, env, stderr=None):
        self.env = env
        self.process = subprocess.Popen([os.path.join(build, "zorblax")],
                                        cwd=os.path.join(build, "content"), env=env,
                                        stderr=stderr)
        self.find_window()

    def find_window(self, replacing=None):
        """The game's own visible window. Start opens the screen anew, which makes a new window:
        the one it replaces is passed then, since it may still show for a moment."""
        give_up = time.time() + 60
        while True:
            found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                    str(self.process.pid), "--name", "^zorblax$"],
                                   capture_output=True, env=self.env, timeout=30).stdout.split()
            found = [window.decode() for window in found if window.decode() != replacing]
            if found:
                self.window = found[-1]
                break
            if self.process.poll() is not None:
                raise Failure("the game ended before its window showed")
            if time.time() > give_up:
                raise Failure("the game's window did not show")
            time.sleep(0.1)
        time.sleep(0.5)

    def wait_for_picture(self, condition, name, root=False, crop=None, scale_to=None,
                         timeout=30):
        """Captures the window (or the whole screen) until its RGB bytes meet the condition or
        the time is up, and gives the last capture: a loaded machine may take a while to
        answer a key or a click."""
        give_up = time.time() + timeout
        while True:
            rgb = rgb_of(self.capture(name, root=root), crop=crop, scale_to=scale_to)
            if condition(rgb) or time.time() > give_up:
                return rgb
            time.sleep(0.1)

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

    def cpu_seconds(self):
        """User and system time the game has used so far, from /proc."""
        with open("/proc/%d/stat" % self.process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def cpu_share(self, seconds):
        """The share of one core the game takes over the next few seconds."""
        used, begin = self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        return (self.cpu_seconds() - used) / (time.monotonic() - begin)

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
    with screenshot_folder("ZORBLAX_E2E_KEEP") as work:
        play_through(build, work)


def play_through(build, work):
    with Xvfb() as server:
        env = dict(os.environ, DISPLAY=server.name, SDL_AUDIODRIVER="dummy")
        title_ref, banner_ref = map(rgb_of, scripted_frames(build, work))
        shot = lambda name: os.path.join(work, name + ".png")

        game = Game(build, env)
        check(game.geometry() == (SCREEN_W, SCREEN_H), "the window is 320 x 240")
        title = game.wait_for_picture(lambda rgb: rgb == title_ref, shot("title"))
        check(title == title_ref, "the title menu equals the scripted frame pixel for pixel")

        game.click(START)
        game.find_window(replacing=game.window)
        intro = game.wait_for_picture(
            lambda rgb: rgb != title and rgb.count(0) < len(rgb), shot("intro"))
        check(intro != title and intro.count(0) < len(intro), "Start Game starts the intro")

        game.key("Escape")
        banner = game.wait_for_picture(lambda rgb: rgb == banner_ref, shot("banner"))
        check(banner == banner_ref, "Escape leads to the Level 1 banner")

        game.key("Return")
        play = game.wait_for_picture(lambda rgb: rgb != banner, shot("play"))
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

        # Out of sight the game is suspended: it waits for its window without taking a core,
        # and comes back at once when the window is shown again.
        playing = game.cpu_share(1.0)
        game.xdotool("windowunmap", "--sync", game.window)
        time.sleep(0.5)
        hidden = game.cpu_share(3.0)
        print("     a core's share: %.1f%% in play, %.1f%% unmapped" % (100 * playing, 100 * hidden))
        check(hidden < 0.05, "the unmapped window takes under 5% of a core")
        game.xdotool("windowmap", "--sync", game.window)
        # A bare X server leaves the focus where the unmapping put it; a window manager would
        # give it back to the window it restores.
        game.xdotool("windowfocus", "--sync", game.window)
        back = game.wait_for_picture(lambda rgb: rgb.count(0) < len(rgb), shot("shown-again"))
        check(back.count(0) < len(back), "the window shows the game again")
        first = rgb_of(game.capture(shot("running-again")), crop="320x200+0+0")
        time.sleep(0.5)
        later = rgb_of(game.capture(shot("running-later")), crop="320x200+0+0")
        check(first != later, "play goes on when the window is back")

        game.key("Escape")
        check(game.wait_for_picture(lambda rgb: rgb == title_ref, shot("menu-again")) == title_ref,
              "Escape ends the game and returns to the title menu")

        # Full screen: the switch changes the label only; Start opens the full-screen picture.
        # A bare X server has no one to grant full screen, so a window manager joins now. It
        # maximises every window, which is why the windowed checks ran without it; from here on
        # the picture is magnified in the window as it is in full screen, and clicks aim at it.
        wm = Started(["matchbox-window-manager", "-use_titlebar", "no"], env=env)
        scale = min(DISPLAY_W // SCREEN_W, DISPLAY_H // SCREEN_H)
        offset = ((DISPLAY_W - SCREEN_W * scale) // 2, (DISPLAY_H - SCREEN_H * scale) // 2)
        picture_box = "%dx%d+%d+%d" % (SCREEN_W * scale, SCREEN_H * scale, *offset)
        picture_size = "%dx%d" % (SCREEN_W, SCREEN_H)
        on_screen = dict(root=True, crop=picture_box, scale_to=picture_size)
        before = game.wait_for_picture(lambda rgb: rgb == title_ref, shot("managed"),
                                       **on_screen)
        game.click(FULLSCREEN_SWITCH, root_offset=offset, scale=scale)
        after = game.wait_for_picture(lambda rgb: rgb != title_ref, shot("switched"),
                                      **on_screen)
        check(before == title_ref and after != title_ref, "the switch changes its label")
        game.click(START, root_offset=offset, scale=scale)
        game.find_window(replacing=game.window)
        give_up = time.time() + 30
        while True:
            state = run("xprop", "-id", game.window, "_NET_WM_STATE", env=env).stdout.decode()
            if "_NET_WM_STATE_FULLSCREEN" in state or time.time() > give_up:
                break
            time.sleep(0.1)
        if wm.ended():
            raise wm.failure("the window manager ended before it granted full screen")
        check("_NET_WM_STATE_FULLSCREEN" in state, "Start opens the screen in full screen")
        game.key("Escape")
        scaled = game.wait_for_picture(lambda rgb: rgb == banner_ref, shot("fullscreen"),
                                       **on_screen)
        check(scaled == banner_ref,
              "full screen shows the banner scaled %d times and centred" % scale)
        border = rgb_of(shot("fullscreen"), crop="%dx%d+0+0" % (DISPLAY_W, offset[1]))
        check(border.count(0) == len(border), "the letterbox around the picture is black")

        game.key("Return")
        game.wait_for_picture(lambda rgb: rgb != banner_ref, shot("fullscreen-play"),
                              **on_screen)
        game.key("Escape")
        game.wait_for_picture(lambda rgb: rgb == after, shot("fullscreen-menu"), **on_screen)
        # The window manager takes the first click on a window it did not focus itself; aim it
        # at a spot of the menu that no box covers.
        game.click((10, 10), root_offset=offset, scale=scale)
        menu = game.wait_for_picture(lambda rgb: rgb == after, shot("fullscreen-menu"),
                                     **on_screen)
        game.click(FULLSCREEN_SWITCH, root_offset=offset, scale=scale)
        toggled = game.wait_for_picture(lambda rgb: rgb == title_ref,
                                        shot("fullscreen-toggled"), **on_screen)
        check(menu == after and toggled == title_ref,
              "back in the menu in full screen, the pointer still hits the switch")
        game.click(QUIT, root_offset=offset, scale=scale)
        check(game.wait_exit() == 0, "Quit Game in full screen ends the program with status 0")
        wm.stop()

        game = Game(build, env)
        game.send_close_request()
        check(game.wait_exit() == 0, "a close request from the window manager ends it with 0")

        # Escape is read as held, so it must come while the menu is up to see it.
        game = Game(build, env)
        game.wait_for_picture(lambda rgb: rgb == title_ref, shot("last-title"))
        game.key("Escape")
        check(game.wait_exit() == 0, "Escape in the title menu ends it with 0")


if __name__ == "__main__":
    try:
        main()
    except (Failure, ProgramFailed) as error:
        print("FAIL", error, file=sys.stderr)
        sys.exit(1)
