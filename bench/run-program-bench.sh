#!/usr/bin/env bash
# Whole-program figures in one run, on a private Xvfb: play-loop frame rate on the real window
# against the scripted platform, start-up time to the first menu frame, a whole game's peak
# memory, and the play-loop frame rate with sound on against sound off. It measures and reports; it is not part of the test run and never fails on a figure.
#
# Usage: bench/run-program-bench.sh BUILD_DIR
# Environment: FRAMES (frames a play measurement, default 200000), ROUNDS (play measurements
# per platform, default 3), STARTS (start-ups, default 15).
set -u

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
bench="$build/bench"
frames=${FRAMES:-200000}
rounds=${ROUNDS:-3}
starts=${STARTS:-15}
for exe in bench_program_play_sdl bench_program_play_script bench_program_startup; do
  if [ ! -x "$bench/$exe" ]; then
    echo "missing $bench/$exe; build the target $exe first" >&2
    exit 2
  fi
done
if [ ! -f "$build/content/data/sprites.txt" ]; then
  echo "missing the built content in $build/content" >&2
  exit 2
fi

# A display number nobody uses, and an X server that is ours alone.
display=""
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=$n
    break
  fi
done
if [ -z "$display" ]; then
  echo "no free X display number" >&2
  exit 2
fi
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$runtime_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
if [ ! -e "/tmp/.X11-unix/X$display" ]; then
  echo "Xvfb did not come up on :$display" >&2
  exit 2
fi
export DISPLAY=":$display"
export XDG_RUNTIME_DIR="$runtime_dir"
# The game finds its content in the working directory, as when started from its install.
cd "$build/content" || exit 2

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { awk -v key="$1" '$1 == key { print $2 }'; }

# One play measurement; prints its frames/s or nothing. Stderr (SDL and Mesa chatter) is kept
# only for a failed run.
play_once() {
  local exe=$1 out
  shift
  out=$(timeout 180 "$bench/$exe" --frames="$frames" "$@" 2>"$runtime_dir/err")
  local status=$?
  if [ $status -ne 0 ]; then
    echo "  $exe failed (status $status):" >&2
    tail -3 "$runtime_dir/err" >&2
    return
  fi
  echo "$out" >"$runtime_dir/$exe.log"
  echo "$out" | field frames_per_s
}

echo "== 1. Play loop, level 1 of the shipped content, $frames frames a run, $rounds runs each"
echo "   (the bot holds fire and sweeps left and right; the game runs on the real clock on both)"
sdl_rates=()
script_rates=()
for round in $(seq "$rounds"); do
  # Alternating the two spreads any load from elsewhere on the machine over both.
  r=$(play_once bench_program_play_sdl)
  [ -n "$r" ] && sdl_rates+=("$r")
  s=$(play_once bench_program_play_script)
  [ -n "$s" ] && script_rates+=("$s")
  printf '   run %d: window %s frames/s, scripted %s frames/s\n' "$round" "${r:-failed}" "${s:-failed}"
done
sdl_median=$(printf '%s\n' "${sdl_rates[@]}" | median)
script_median=$(printf '%s\n' "${script_rates[@]}" | median)
echo "   last window run, where the platform's time went:"
grep -E "^(read_clock|SDL_)" "$runtime_dir/bench_program_play_sdl.log" | sed 's/^/     /'
awk -v w="$sdl_median" -v s="$script_median" 'BEGIN {
  printf "   median: window %.0f frames/s, scripted %.0f frames/s, window / scripted = %.3f (goal: at least 0.90)\n", w, s, w / s }'

echo
echo "== 2. Start-up to the first menu frame, the game's own main on the SDL platform, $starts starts"
timeout 300 "$bench/bench_program_startup" "$starts" 2>/dev/null | sed 's/^/   /'
echo "   (goal: first menu frame under 50 ms)"

echo
echo "== 3. Peak memory of a whole game on the SDL platform (levels 1 to 5 and the ending)"
timeout 300 "$bench/bench_program_play_sdl" --memory 2>/dev/null >"$runtime_dir/memory.log"
memory_status=$?
sed 's/^/   /' "$runtime_dir/memory.log"
[ $memory_status -ne 0 ] && echo "   memory run failed (status $memory_status)"
awk '$1 == "rss_after_open_screen_kib" { base = $2 } $1 == "hwm_end_kib" { hwm = $2 }
  END { if (base > 0 && hwm > 0)
    printf "   SDL'"'"'s own (resident after the first open_screen) %.1f MiB, whole-game peak %.1f MiB, the game beyond SDL %.2f MiB (goal: under 32 MiB)\n",
      base / 1024, hwm / 1024, (hwm - base) / 1024 }' "$runtime_dir/memory.log"

echo
echo "== 4. Play loop on the window with sound on (SDL's dummy audio device, the mixer running)"
echo "   and off (no audio device), $rounds runs each"
on_rates=()
off_rates=()
for round in $(seq "$rounds"); do
  on=$(SDL_AUDIODRIVER=dummy play_once bench_program_play_sdl)
  [ -n "$on" ] && on_rates+=("$on")
  off=$(SDL_AUDIODRIVER=none play_once bench_program_play_sdl)
  [ -n "$off" ] && off_rates+=("$off")
  printf '   run %d: sound on %s frames/s, off %s frames/s\n' "$round" "${on:-failed}" "${off:-failed}"
done
on_median=$(printf '%s\n' "${on_rates[@]}" | median)
off_median=$(printf '%s\n' "${off_rates[@]}" | median)
awk -v on="$on_median" -v off="$off_median" 'BEGIN {
  printf "   median: on %.0f frames/s, off %.0f frames/s, on / off = %.3f (goal: at least 0.95)\n", on, off, on / off }'
exit 0
