#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs each for SECONDS seconds on a
# scratch copy of its seed corpus, so the repository's corpora are never modified. Fails on any
# crash, leak, timeout or sanitizer report.
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 SECONDS" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Only the fuzz targets are built, so a half-finished part of the game elsewhere cannot stop the
# parsers from being fuzzed.
targets=()
for source in fuzz/*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --preset fuzz
cmake --build --preset fuzz --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/zorblax-fuzz-run-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# UndefinedBehaviorSanitizer only reports by default; a report must end the run as a failure.
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"

failed=()
for target in "${targets[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$target" ]; then cp -R "fuzz/corpus/$target/." "$corpus/"; fi
  echo "== $target: ${seconds}s"
  if ! (cd "$work" && "$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" \
          -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$work/$target-" "$corpus" > "$work/$target.log" 2>&1); then
    tail -n 60 "$work/$target.log"
    mkdir -p "$root/build-fuzz/fuzz/artifacts"
    cp "$work/$target"-* "$root/build-fuzz/fuzz/artifacts/" 2>/dev/null || true
    failed+=("$target")
  else
    grep -E "^stat::number_of_executed_units|^Done" "$work/$target.log" || true
  fi
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]} (inputs kept in build-fuzz/fuzz/artifacts)" >&2
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
