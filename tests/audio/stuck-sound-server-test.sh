#!/usr/bin/env bash
# A sound server that stops answering never hangs the program. On a private
# PulseAudio daemon of its own (frozen with SIGSTOP, which would disturb the
# other tests' daemon), through ALSA's "pulse" device:
#  - a recording started while the server is frozen, and one during which it
#    freezes, end with exit status 1 within 10 s, the reason told before the
#    devices close, and the WAV file whole up to what was captured;
#  - `record --source generator` and `devices` still work while it is frozen,
#    and `devices` names it as not answering even once it refuses clients;
#  - `devices` with no server says so on standard error and still lists the
#    virtual devices (and, told to list ALSA's alone, says why it lists none).
# Usage: stuck-sound-server-test.sh BREVANTO. Exits 77 (skipped) without
# pulseaudio outside CI.
set -uo pipefail

brevanto="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/sound-server.sh
source "$here/../../scripts/sound-server.sh"
use_private_sound_server

work=$(mktemp -d)
daemon=""
server_dir=""
finish() {
  [ -n "$daemon" ] && kill -CONT "$daemon" 2>/dev/null
  stop_sound_server
  # The clients that looked for the stopped server made its folder again.
  rm -rf "$work" "$server_dir"
}
trap finish EXIT
start_sound_server || exit 1
server_dir=$SOUND_SERVER_DIR
daemon=$(cat "$PULSE_RUNTIME_PATH/pid")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
later_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
u32_at() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# The index of the device whose ALSA PCM name is "pulse".
pulse_index() {
  "$brevanto" devices 2>/dev/null | awk -F'\t' -v kind="$1" '$1 == kind && $5 == "pulse" { print $2; exit }'
}
playback=$(pulse_index playback)
recording=$(pulse_index recording)
[ -n "$playback" ] && [ -n "$recording" ] || { echo "FAIL: devices lists no pulse device"; exit 1; }

# Runs `brevanto record` in the background, playing a tone through the
# server as well; its standard error, each line prefixed with the time it
# came, goes to $work/err.
start_recording() {
  "$brevanto" record --playback "$playback" --recording "$recording" --freq 1000 --seconds "$1" --folder "$2" \
    2> >(while IFS= read -r line; do echo "$(now) $line"; done >"$work/err") &
  recorder=$!
}

# ---- frozen before the recording starts
kill -STOP "$daemon"
mkdir "$work/at-start"
started=$(now)
start_recording 5 "$work/at-start"
wait "$recorder"
status=$?
took=$(seconds_since "$started")
sleep 0.2  # the stamping loop's last lines
[ "$status" -eq 1 ] || fail "frozen at start: exit status $status, not 1"
later_than 10 "$took" || fail "frozen at start: took $took s"
grep -q "not answering" "$work/err" || fail "frozen at start: no word of a device not answering: $(cat "$work/err")"
echo "frozen at start: exit $status after $took s"

# ---- what needs no sound server goes on while it is frozen
started=$(now)
if ! out=$("$brevanto" record --source generator --seconds 0.5 --folder "$work/at-start" 2>&1); then
  fail "record --source generator with the server frozen: $out"
fi
took=$(seconds_since "$started")
later_than 3 "$took" || fail "record --source generator took $took s with the server frozen"
started=$(now)
listing=$("$brevanto" devices 2>/dev/null)
took=$(seconds_since "$started")
later_than 10 "$took" || fail "devices took $took s with the server frozen"
grep -q "Virtual Loopback" <<<"$listing" || fail "devices with the server frozen lists no virtual device"
# By now the frozen server's queue of waiting connections is full, and it
# refuses new ones as if it were gone: it is still named as not answering.
"$brevanto" devices >/dev/null 2>"$work/err"
grep -q "does not answer" "$work/err" && ! grep -q "refused" "$work/err" ||
  fail "devices with the server frozen for a while does not say it does not answer: $(cat "$work/err")"

# ---- frozen during a recording
kill -CONT "$daemon"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
mkdir "$work/during"
start_recording 20 "$work/during"
wav="$work/during/record001.wav"
for _ in $(seq 100); do
  [ "$(stat -c %s "$wav" 2>/dev/null || echo 0)" -gt 100000 ] && break
  sleep 0.1
done
kill -STOP "$daemon"
frozen=$(now)
wait "$recorder"
status=$?
ended=$(now)
took=$(seconds_since "$frozen")
sleep 0.2
[ "$status" -eq 1 ] || fail "frozen during: exit status $status, not 1"
later_than 10 "$took" || fail "frozen during: took $took s after the freeze"
told=$(awk 'NR == 1 { print $1 }' "$work/err")
grep -q "delivered no audio" "$work/err" || fail "frozen during: no clear message: $(cat "$work/err")"
# The devices close only after the message: a stuck one takes a deadline.
[ -n "$told" ] && later_than "$(awk -v a="$told" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')" 1 ||
  fail "frozen during: the message came at the end of the teardown, not before it: $(cat "$work/err")"
size=$(stat -c %s "$wav")
[ "$(u32_at "$wav" 40)" -eq $((size - 44)) ] && [ "$(u32_at "$wav" 4)" -eq $((size - 8)) ] ||
  fail "frozen during: the WAV header does not cover its $size bytes"
[ $(((size - 44) % 17640)) -eq 0 ] && [ "$size" -gt 44 ] || fail "frozen during: the WAV holds no whole blocks ($size bytes)"
echo "frozen during: exit $status $took s after the freeze; $(((size - 44) / 17640)) blocks kept"

# ---- no sound server at all
kill -CONT "$daemon"
stop_sound_server
daemon=""
listing=$("$brevanto" devices 2>"$work/err")
grep -q "can not be reached" "$work/err" || fail "devices without a server says nothing on standard error"
grep -q "Virtual Output" <<<"$listing" || fail "devices without a server lists no virtual device"
listing=$(BREVANTO_AUDIO=alsa "$brevanto" devices 2>"$work/err")
grep -q "can not be reached" "$work/err" && grep -q "no device found" "$work/err" ||
  fail "devices on ALSA alone without a server does not say why it lists nothing: $(cat "$work/err")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "stuck sound server: all passed"
