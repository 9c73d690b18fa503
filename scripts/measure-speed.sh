#!/usr/bin/env bash
# Measures the program's own cost from outside: it runs the main window for
# 20 s on the offscreen platform with the virtual devices, the playback device
# open and both analyser panels live, then reports CPU time per second of run
# and peak memory. Goals: under 7% of one core and under 150 MB.
#
#   bash scripts/measure-speed.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${2:-20}
cmake --build "$build" --target brevanto >/dev/null

work=$(mktemp -d /tmp/brevanto-speed.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen BREVANTO_AUDIO=virtual
mkdir -p "$XDG_CONFIG_HOME"
printf 'XDG_MUSIC_DIR="%s"\n' "$work/music" >"$XDG_CONFIG_HOME/user-dirs.dirs"

/usr/bin/time -f '%U %S %e %M' -o "$work/time" \
  "./$build/brevanto" --screenshot "$work/window.png" --after "$seconds" --play 2>"$work/log" || {
  cat "$work/log" >&2
  exit 1
}
read -r user sys elapsed peak_kb <"$work/time"
awk -v u="$user" -v s="$sys" -v e="$elapsed" -v k="$peak_kb" 'BEGIN {
  cpu = 100 * (u + s) / e
  mb = k / 1024
  printf "run %.1f s: CPU %.2f s user + %.2f s system = %.1f%% of one core (goal < 7%%)\n", e, u, s, cpu
  printf "peak memory (max RSS) %.1f MB (goal < 150 MB)\n", mb
  exit (cpu < 7 && mb < 150) ? 0 : 1
}'
