"""The title menu and the Level 1 banner as the scripted platform draws them: the frames that
the real window and the browser page must show pixel for pixel."""
import contextlib
import os
import shutil
import sys
import tempfile

from programs import run

# Where the title menu's Start Game button is clicked, in picture pixels.
START = (150, 84)


def scripted_frames(build, work):
    """Paths of two PNGs written under work: the title menu and the Level 1 banner."""
    script = os.path.join(work, "frames.script")
    with open(script, "w") as f:
        f.write("0.5 mouse %d %d\n0.6 press left\n0.7 release left\n"
                "1.0 down 1\n1.2 up 1\n3.0 end\n" % START)
    title = os.path.join(work, "title-scripted.png")
    banner = os.path.join(work, "banner-scripted.png")
    run([os.path.join(build, "zorblax-tool"), "replay", script, "--shot", "0.3:" + title,
         "--shot", "2.5:" + banner], cwd=os.path.join(build, "content"), timeout=60)
    return title, banner


@contextlib.contextmanager
def screenshot_folder(keep_variable):
    """A folder for a test's screenshots: the one named by the environment variable
    keep_variable, which is always kept, or else a new one, removed when the test passes and
    kept, with its path said, when it fails."""
    kept = os.environ.get(keep_variable)
    work = kept or tempfile.mkdtemp(prefix="zorblax-shots-")
    os.makedirs(work, exist_ok=True)
    try:
        yield work
    except BaseException:
        print("the screenshots are kept in", work, file=sys.stderr)
        raise
    if not kept:
        shutil.rmtree(work, ignore_errors=True)
