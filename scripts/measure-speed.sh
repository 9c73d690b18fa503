#!/usr/bin/env bash
# Measures the program's own cost from outside: it runs the main window on
# the virtual devices with the playback device open and both analyser panels
# live, once on a real X server (Xvfb) and once on the offscreen platform,
# and reports for each the CPU of the whole program, of the window thread and
# of the tick thread, the window thread's minor page faults per second and
# the peak memory. The first 3 s (start-up) are left out of the figures.
# Goals: under Xvfb the program under 3% of one core and the window thread
# without steady page faults (under 1 a second); everywhere under 7% and
# under 150 MB.
#
#   bash scripts/measure-speed.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${2:-20}
settle=3
if [ "$seconds" -le $((settle + 3)) ]; then
  echo "measure-speed: needs more than $((settle + 3)) seconds" >&2
  exit 2
fi
command -v Xvfb >/dev/null || bash scripts/setup.sh xvfb
cmake --build "$build" --target brevanto >/dev/null

work=$(mktemp -d /tmp/brevanto-speed.XXXXXX)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" BREVANTO_AUDIO=virtual
mkdir -p "$XDG_CONFIG_HOME"
printf 'XDG_MUSIC_DIR="%s"\n' "$work/music" >"$XDG_CONFIG_HOME/user-dirs.dirs"
ticks=$(getconf CLK_TCK)

# start_xvfb, and sample PID: CPU ticks and faults by thread.
source scripts/speed-run.sh

# Runs the window on QT_QPA_PLATFORM=$1 and prints its figures; fails when
# a goal is missed.
measure() {
  local platform=$1 label=$2 cpu_goal=$3
  QT_QPA_PLATFORM=$platform "$build/brevanto" --screenshot "$work/window-$platform.png" --after "$seconds" --play \
    2>"$work/log-$platform" &
  local pid=$!
  sleep "$settle"
  sample "$pid" >"$work/before"
  local from=$(date +%s.%N)
  sleep $((seconds - settle - 3))
  local peak_kb
  peak_kb=$(awk '/^VmHWM/ { print $2 }' /proc/"$pid"/status)
  sample "$pid" >"$work/after"
  local to=$(date +%s.%N)
  if ! grep -q '^all' "$work/after"; then
    echo "measure-speed: the window ended before it was measured" >&2
    wait "$pid"
    return 1
  fi
  if ! wait "$pid"; then
    cat "$work/log-$platform" >&2
    return 1
  fi
  awk -v pid="$pid" -v hz="$ticks" -v span="$(echo "$to - $from" | bc)" -v kb="$peak_kb" -v label="$label" \
    -v goal="$cpu_goal" '
    FNR == NR { cpu0[$1] = $3; flt0[$1] = $4; next }
    ($1 in cpu0) {
      cpu = 100 * ($3 - cpu0[$1]) / hz / span
      flt = ($4 - flt0[$1]) / span
      if ($1 == "all") all = cpu
      else if ($1 == pid) { win = cpu; winflt = flt }
      else if ($2 == "brevanto-tick") tick = cpu
    }
    END {
      printf "%s, %.0f s: program %.2f%% of one core (goal < %s%%), window thread %.2f%% with %.1f minor faults/s, tick thread %.2f%%; peak memory %.1f MB (goal < 150 MB)\n",
        label, span, all, goal, win, winflt, tick, kb / 1024
      exit (all < goal && winflt < 1 && kb / 1024 < 150) ? 0 : 1
    }' "$work/before" "$work/after"
}

start_xvfb
status=0
measure xcb "Xvfb" 3 || status=1
measure offscreen "offscreen" 7 || status=1
exit $status
