#!/usr/bin/env bash
# A relative screenshot name lands in the folder the program was started
# in, not in the output folder, and a working folder without an output
# folder in it stays as it was.
# Usage: screenshot-path-test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d /tmp/brevanto-shot.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/config" "$work/music"
printf 'XDG_MUSIC_DIR="%s"\n' "$work/music" >"$work/config/user-dirs.dirs"

cd "$work/start" || exit 1
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" BREVANTO_AUDIO=virtual QT_QPA_PLATFORM=offscreen \
  "$program" --screenshot window.png --after 0.2 2>"$work/stderr"
status=$?
failures=0
if [ $status -ne 0 ]; then
  echo "FAIL: exit status $status: $(cat "$work/stderr")"
  failures=$((failures + 1))
fi
if [ ! -s "$work/start/window.png" ]; then
  echo "FAIL: no window.png in the start folder"
  failures=$((failures + 1))
fi
if [ -e "$work/music/window.png" ]; then
  echo "FAIL: window.png written into the output folder"
  failures=$((failures + 1))
fi
exit $((failures > 0))
