#!/usr/bin/env bash
# Every test of the project, in the order a failure is cheapest to find: the optimised build's
# tests, the plain blit loops' drawing and whole-game tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows build under wine, then short fuzz
# runs of every parser.
set -euo pipefail
cd "$(dirname "$0")/.."

# JOBS=N runs N compilers and tests at a time; every core unless told.
jobs=${JOBS:-$(nproc)}
case "$jobs" in
  '' | *[!0-9]* | 0) echo "JOBS must be a whole number of at least 1, not '$jobs'" >&2; exit 2 ;;
esac

echo "== optimised build"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

# Every processor that is not x86-64 draws with the plain loops: they get the drawing tests,
# the reference frames and whole games here, which is where they differ (the rest of the
# suite does not touch the blits). Only the suites that hold those tests are built, with the
# content they run in.
echo "== portable blits"
cmake --preset portable
cmake --build --preset portable -j "$jobs" \
  --target tests_platform tests_assets tests_shell tests_scenario zorblax-content
ctest --preset portable -j "$jobs" \
  -R '^(BlitTest|PagesTest|BoxEdges|Drawing|Font|Reference|WholeGame|Seeds)[./]'

echo "== sanitizer build"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset asan -j "$jobs"

# The Windows build, cross-compiled and run under wine, against this build's replays (its own
# script; ZORBLAX_WINDOWS_TESTS=0 leaves it out).
if [ "${ZORBLAX_WINDOWS_TESTS:-1}" != 0 ]; then
  echo "== Windows build under wine"
  JOBS="$jobs" scripts/test-windows.sh build
fi

if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "== fuzz runs"
  scripts/run-fuzz.sh "${FUZZ_SECONDS:-60}"
fi
