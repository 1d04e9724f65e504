"""The outside programs the tests start (chromium, Xvfb, the window manager, ImageMagick,
xdotool): when one cannot start, fails or ends early, the failure carries what the program
itself wrote on stderr, so that it names its cause."""

import os
import subprocess
import tempfile


class ProgramFailed(Exception):
    pass


def describe(returncode, error_output):
    """How a program ended, and the last lines it wrote on stderr."""
    if returncode is None:
        what = "is still running"
    elif returncode < 0:
        what = "was killed by signal %d" % -returncode
    else:
        what = "exited with status %d" % returncode
    lines = error_output.strip().splitlines()
    if not lines:
        return what + " and wrote nothing on stderr"
    return what + "; it wrote on stderr:\n" + "\n".join("    " + line for line in lines[-40:])


def _cannot_start(program, error):
    return ProgramFailed("cannot start %s: %s (scripts/install-deps.sh test installs what the "
                         "tests need)" % (program, error.strerror or error))


def run(args, timeout=30, **kwargs):
    """Runs a program to its end and gives its output; one that fails raises ProgramFailed with
    its own error output."""
    try:
        done = subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)
    except OSError as error:
        raise _cannot_start(args[0], error)
    except subprocess.TimeoutExpired as expired:
        said = expired.stderr or b""
        raise ProgramFailed("%s did not end within %d s; %s" % (
            " ".join(args), timeout, describe(None, said.decode(errors="replace"))))
    if done.returncode != 0:
        said = done.stderr if isinstance(done.stderr, str) else done.stderr.decode(errors="replace")
        raise ProgramFailed("%s %s" % (" ".join(args), describe(done.returncode, said)))
    return done


class Started:
    """A program left running, its stderr kept in a file (a pipe no one reads could stall it)
    for failure() to show."""

    def __init__(self, args, **kwargs):
        self.name = os.path.basename(args[0])
        self.log = tempfile.TemporaryFile()
        try:
            self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=self.log, **kwargs)
        except OSError as error:
            self.log.close()
            raise _cannot_start(args[0], error)

    def error_output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def ended(self):
        return self.process.poll() is not None

    def failure(self, what):
        return ProgramFailed("%s: %s %s" % (what, self.name,
                                            describe(self.process.poll(), self.error_output())))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def start_xvfb(width, height):
    """A private X display of its own number, WIDTH x HEIGHT: the server (a Started) and the
    display's name (":N"). Xvfb picks a free number and writes it down the pipe once it
    listens, so nothing waits on a guess; a server that ends first raises with its own output."""
    read_fd, write_fd = os.pipe()
    try:
        server = Started(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                          "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                         pass_fds=[write_fd])
    finally:
        os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.process.wait(10)
        failure = server.failure("Xvfb did not start")
        server.stop()
        raise failure
    return server, ":" + number
