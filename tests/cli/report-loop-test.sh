#!/usr/bin/env bash
# The sound card report end to end on a real loop: ALSA's "pulse" device
# into a private PulseAudio daemon's null sink and back from its monitor,
# which passes every sample unchanged. The report must find no glitch, a
# flat response (within 0.1 dB) and nothing wrong with the path (no path
# check's warning), and prints how long the whole run took. A
# run in which the devices ran dry or over is tried once more.
# Its own daemon, so no other test plays into the same sink meanwhile.
# Usage: report-loop-test.sh BREVANTO. Exits 77 (skipped) without
# pulseaudio outside CI.
set -uo pipefail

brevanto="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/sound-server.sh
source "$here/../../scripts/sound-server.sh"
start_loop_test

pulse_index() {
  "$brevanto" devices 2>/dev/null | awk -F'\t' -v kind="$1" '$1 == kind && $5 == "pulse" { print $2; exit }'
}
playback=$(pulse_index playback)
recording=$(pulse_index recording)
[ -n "$playback" ] && [ -n "$recording" ] || { echo "FAIL: devices lists no pulse device"; exit 1; }

failures=0
figure() { awk -v name="$1" '$1 == name { print $2 }' "$work/out"; }
check() {
  local name="$1" low="$2" high="$3" value
  value=$(figure "$name")
  if [ -z "$value" ] || ! awk -v v="$value" -v a="$low" -v b="$high" 'BEGIN { exit !(v >= a && v <= b) }'; then
    echo "FAIL: $name '$value' not within $low to $high"
    failures=$((failures + 1))
  fi
}

# A busy machine makes the devices run dry or over, which the report says;
# such a run tells nothing about the report, so it is tried once more.
for attempt in 1 2; do
  started=$(date +%s.%N)
  "$brevanto" report --playback "$playback" --recording "$recording" --json-file "$work/report.json" \
    >"$work/out" 2>"$work/err"
  status=$?
  took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  cat "$work/out" "$work/err"
  echo "report on the pulse loop: exit $status after $took s"
  [ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; exit 1; }
  failures=0
  for side in left right; do
    check "glitches_$side" 0 0
    check "response_plus_$side" 0 0.1
    check "response_minus_$side" -0.1 0
  done
  path_warnings=$(python3 -c '
import json, sys
path = {"channels_swapped", "polarity_inverted", "band_limited", "level_mismatch", "dc_offset"}
for w in json.load(open(sys.argv[1]))["warnings"]:
    if w["code"] in path:
        print(w["code"], w["channel"], w["text"])
' "$work/report.json") || path_warnings="the report's JSON could not be read"
  if [ -n "$path_warnings" ]; then
    echo "FAIL: a clean loop raised path warnings: $path_warnings"
    failures=$((failures + 1))
  fi
  [ "$failures" -eq 0 ] && { echo "PASS"; exit 0; }
  grep -qE "ran out of audio|lost audio" "$work/err" || break
  echo "the devices ran dry or over (a busy machine): trying again"
done
exit 1
