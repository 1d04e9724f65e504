#!/usr/bin/env python3
"""clang-tidy over every translation unit of ours in a build tree, in parallel.

Usage: tidy.py BUILD_DIR [JOBS]
  BUILD_DIR  a built tree with compile_commands.json (the default preset's build/)
  JOBS       clang-tidy processes at once (default 6)

The checks are the repository's .clang-tidy, where every warning is an error: any finding fails
the run. Exits 77 (a skip) when clang-tidy is not installed.

Every source the native build compiles is checked: src/, tools/, tests/, bench/, fuzz/ and the
one-include sources that compile each header on its own. The browser page's own sources
(src/platform/web/page.cpp and sound.cpp) build only with Emscripten: they are checked as the
page build in BUILD_DIR/web compiles them, with the target and system headers em++ gives
clang, and left out (the run says so) where there is no such build or no em++.
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

SKIP = 77
# Options of GCC's command lines that clang does not know; clang reads the rest as they are.
GCC_ONLY = ("-fvect-cost-model=",)


def our_commands(source_dir, build):
    roots = [os.path.join(source_dir, folder) + os.sep
             for folder in ("src", "tools", "tests", "bench", "fuzz")]
    roots.append(os.path.join(build, "tests", "headers") + os.sep)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    kept = []
    for entry in entries:
        if not any(entry["file"].startswith(root) for root in roots):
            continue
        words = entry.get("arguments") or shlex.split(entry["command"])
        entry.pop("command", None)
        entry["arguments"] = [w for w in words if not w.startswith(GCC_ONLY)]
        kept.append(entry)
    # The tests and benchmarks pull in GoogleTest and Google Benchmark and take longest: they
    # start first, so the short ones fill in at the end.
    kept.sort(key=lambda e: not e["file"].startswith(tuple(roots[2:4])))
    return kept


def web_commands(build):
    """The browser page's own sources as the Emscripten build compiles them, for clang."""
    database = os.path.join(build, "web", "compile_commands.json")
    emxx = shutil.which("em++")
    if emxx is None or not os.path.isfile(database):
        return None
    done = subprocess.run([emxx, "--cflags"], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("em++ --cflags exited with status %d; it wrote on stderr:\n%s"
                 % (done.returncode, done.stderr.strip() or "(nothing)"))
    flags = done.stdout.split()
    # Options for Emscripten's own code generator mean nothing to clang-tidy.
    kept_flags = []
    words = iter(flags)
    for word in words:
        if word == "-mllvm":
            next(words, None)
        else:
            kept_flags.append(word)
    with open(database) as f:
        entries = json.load(f)
    web = []
    for entry in entries:
        if os.sep.join(("", "src", "platform", "web", "")) not in entry["file"]:
            continue
        words = entry.get("arguments") or shlex.split(entry["command"])
        entry.pop("command", None)
        entry["arguments"] = ["clang++", *kept_flags, *words[1:]]
        web.append(entry)
    return web


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else 6
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tidy = shutil.which("clang-tidy")
    if tidy is None:
        print("skipped: clang-tidy is not installed (scripts/install-deps.sh test installs it)")
        return SKIP
    if not os.path.isfile(os.path.join(build, "compile_commands.json")):
        sys.exit(f"{build}/compile_commands.json is missing: configure with "
                 "CMAKE_EXPORT_COMPILE_COMMANDS=ON (the default preset does)")

    entries = our_commands(source_dir, build)
    if not entries:
        sys.exit(f"no sources of ours in {build}/compile_commands.json")
    native = {entry["file"] for entry in entries}
    web = web_commands(build)
    if web is None:
        print("the browser page's own sources are left out: this build has no Emscripten build "
              "of the page (build/web) or there is no em++")
    else:
        entries += [entry for entry in web if entry["file"] not in native]
    print(f"clang-tidy over {len(entries)} translation units, {jobs} at once", flush=True)
    start = time.monotonic()
    with tempfile.TemporaryDirectory() as database:
        with open(os.path.join(database, "compile_commands.json"), "w") as f:
            json.dump(entries, f)

        def run(entry):
            done = subprocess.run([tidy, "--quiet", f"-p={database}", entry["file"]],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            return entry["file"], done.returncode, done.stdout

        failed = []
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            for path, code, output in pool.map(run, entries):
                # clang-tidy's count of the warnings it kept quiet (system headers, checks
                # that are off) is noise; what is left are findings.
                lines = [line for line in output.splitlines()
                         if not line.endswith(" generated.")]
                if code != 0:
                    failed.append(path)
                    print("\n".join(lines), flush=True)
    print(f"clang-tidy took {time.monotonic() - start:.0f} s")
    if failed:
        print(f"clang-tidy: findings in {len(failed)} translation units (above). Fix them; a "
              "false positive takes NOLINT(check-name) with the reason.")
        for path in failed:
            print(f"  {os.path.relpath(path, source_dir)}")
        return 1
    print("clang-tidy: no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
