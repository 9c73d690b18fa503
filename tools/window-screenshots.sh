#!/usr/bin/env bash
# Screenshots of the windows as a user sees them: a virtual X screen of the
# given size with a window manager (openbox), Brevanto on its virtual
# devices, the windows opened from the menus by key, and the whole screen
# saved after each step.
#   tools/window-screenshots.sh BREVANTO OUT_FOLDER WIDTH HEIGHT [SCALE]
# Needs Xvfb, openbox, xdotool, xwd (x11-apps) and netpbm.
set -euo pipefail
program=$(realpath "$1")
out=$(realpath -m "$2")
width=$3 height=$4 scale=${5:-1}
mkdir -p "$out"
tag="${width}x${height}"
[ "$scale" = 1 ] || tag="$tag-${scale}x"

home=$(mktemp -d)
display=":$((70 + RANDOM % 20))"
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
HOME=$home openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# The whole screen, or one window with its frame (a dialog-type window is
# missing from the screen's picture under Xvfb).
shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/$1-$tag.png"; }
shot_window() {
  local window
  window=$(xdotool search --name "^$2\$" | head -1)
  xwd -id "$window" -frame -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/$1-$tag.png"
}

HOME=$home XDG_CONFIG_HOME=$home/.config BREVANTO_AUDIO=virtual QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb \
  "$program" >/dev/null 2>&1 &
app=$!
for _ in $(seq 100); do xdotool search --name '^Brevanto$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2
shot main

main=$(xdotool search --name '^Brevanto$' | head -1)
# Yes to the question on screen, if there is one.
answer_yes() {
  local question
  question=$(xdotool search --name '^Confirm$' 2>/dev/null | head -1 || true)
  [ -z "$question" ] || xdotool windowactivate --sync "$question" key alt+y
}
# A window of the Tests menu, by its place there; "y" answers the question
# about closed devices.
open_test() {
  xdotool windowactivate --sync "$main" key alt+t
  sleep 0.5
  for _ in $(seq "$1"); do xdotool key Down; sleep 0.1; done
  xdotool key Return
  sleep 1
  answer_yes  # the question about closed devices
  sleep 3
}
close_front() { xdotool key Escape; sleep 1; }

open_test 3
shot_window report "Sound Card Report"
close_front
open_test 0
shot_window sine-sweep "Sine Sweep Test"
close_front
open_test 1
shot_window localization "Microphone Localization Test"
close_front
open_test 2
shot_window averaging "Spectrum Averaging"
close_front
