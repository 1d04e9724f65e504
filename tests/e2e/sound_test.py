#!/usr/bin/python3
"""The real game's sound: started under Xvfb with SDL's disk audio driver, which writes the mix
to a file as a sound card would play it, then played with xdotool. The title's music must reach
the output and N must silence it and bring it back; with the music off, a shot fired must put
the ship's shot sound, sample for sample, into the output; M must mute it. Without a sound
device the game says so in one line and nothing else.

Usage: sound_test.py BUILD_DIR
"""

import array
import os
import shutil
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import START, Failure, Game, Xvfb, check, rgb_of, scripted_frames  # noqa: E402
from programs import ProgramFailed  # noqa: E402


def samples_of_wav(path):
    with wave.open(path, "rb") as w:
        return array.array("h", w.readframes(w.getnframes()))


def samples_of_raw(path):
    data = array.array("h")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    return data


def count_of(haystack, needle):
    """How often the needle's samples stand in the haystack unchanged."""
    hay = haystack.tobytes()
    pin = needle.tobytes()
    count, at = 0, hay.find(pin)
    while at >= 0:
        if at % 2 == 0:
            count += 1
        at = hay.find(pin, at + 1)
    return count


def fire(game, seconds):
    game.xdotool("keydown", "space")
    time.sleep(seconds)
    game.xdotool("keyup", "space")
    time.sleep(0.3)


def fire_for_clean_shots(game, output, needle, at_most=15.0):
    """Fires in bursts until a shot's start stands in the mix alone, or for at_most seconds: a
    saucer's loop can cover every shot of a burst, and so can the aliens' sounds now and then.
    Gives the mix written meanwhile and the clean shots in it."""
    start = len(samples_of_raw(output))
    give_up = time.time() + at_most
    while True:
        fire(game, 1.5)
        mix = samples_of_raw(output)[start:]
        shots = count_of(mix, needle)
        if shots or time.time() > give_up:
            return mix, shots


def sound_reachable():
    """Whether this machine has a sound card or a sound server SDL could play through."""
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    return (os.path.exists("/dev/snd") or bool(os.environ.get("PULSE_SERVER"))
            or (runtime and (os.path.exists(os.path.join(runtime, "pulse", "native"))
                             or os.path.exists(os.path.join(runtime, "pipewire-0")))))


def check_silent_start(build, server, work, title_ref):
    """With no sound device and SDL left to choose its driver, the game says once, in one line,
    that it plays without sound, and nothing else reaches stderr (alsa-lib's complaints about
    the missing card included)."""
    if sound_reachable():
        print("skipped: this machine has a sound device, so the start without one is not tried")
        return
    env = {k: v for k, v in os.environ.items()
           if k not in ("SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE")}
    env["DISPLAY"] = server.name
    errors = os.path.join(work, "silent.err")
    with open(errors, "w") as sink:
        game = Game(build, env, stderr=sink)
        game.wait_for_picture(lambda rgb: rgb == title_ref, os.path.join(work, "silent.png"))
        game.key("Escape")
        status = game.wait_exit()
    with open(errors) as f:
        said = f.read().splitlines()
    check(status == 0 and len(said) == 1
          and said[0].startswith("zorblax: no sound device, so the game plays without sound"),
          "without a sound device the game says so in one line and nothing else: %r" % said)


def main():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    try:
        output = os.path.join(work, "mix.raw")
        shot = samples_of_wav(os.path.join(build, "content", "sound", "shot_light.wav"))
        # The start of the shot, where its envelope has opened: the stretch a bullet's first
        # moments give to the mix alone.
        start = next(i for i, s in enumerate(shot) if s != 0)
        needle = shot[start:start + 400]
        with Xvfb() as server:
            env = dict(os.environ, DISPLAY=server.name, SDL_AUDIODRIVER="disk",
                       SDL_DISKAUDIOFILE=output)
            title_ref, banner_ref = map(rgb_of, scripted_frames(build, work))
            shot = os.path.join(work, "shot.png")
            game = Game(build, env)
            game.wait_for_picture(lambda rgb: rgb == title_ref, shot)
            time.sleep(1.0)
            check(any(samples_of_raw(output)[-24000:]), "the title's music reaches the output")
            game.key("n")
            time.sleep(0.3)
            off_from = len(samples_of_raw(output))
            time.sleep(0.5)
            check(not any(samples_of_raw(output)[off_from:]), "N turns the music off")
            game.key("n")
            time.sleep(0.5)
            check(any(samples_of_raw(output)[-12000:]), "N again brings the music back")
            game.click(START)
            game.find_window(replacing=game.window)
            game.key("Escape")
            check(game.wait_for_picture(lambda rgb: rgb == banner_ref, shot) == banner_ref,
                  "Escape leads to the Level 1 banner")
            game.key("Return")
            check(game.wait_for_picture(lambda rgb: rgb != banner_ref, shot) != banner_ref,
                  "a key starts play")

            check(len(samples_of_raw(output)) > 0,
                  "the disk driver writes the mix while the game runs")
            # The shots are looked for in the effects alone.
            game.key("n")
            time.sleep(0.3)
            fired, shots = fire_for_clean_shots(game, output, needle)
            check(any(fired), "firing gives sound")
            check(shots >= 1, "the ship's shot sound reaches the output sample for sample (%d "
                  "clean shots in %d samples)" % (shots, len(fired)))

            game.key("m")
            muted_from = len(samples_of_raw(output))
            fire(game, 1.5)
            muted = samples_of_raw(output)[muted_from + 4800:]
            check(len(muted) > 0 and not any(muted), "M mutes the sound")

            game.key("m")
            check(fire_for_clean_shots(game, output, needle)[1] >= 1,
                  "M again brings the sound back")

            game.key("Escape")
            time.sleep(0.8)
            game.key("Escape")
            check(game.wait_exit() == 0, "the game ends with 0")

            check_silent_start(build, server, work, title_ref)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except (Failure, ProgramFailed) as error:
        print("FAIL", error, flush=True)
        sys.exit(1)
