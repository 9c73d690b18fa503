#!/usr/bin/env bash
# The round-trip latency on real loops through a private PulseAudio daemon,
# reached by ALSA's "pulse" device: `latency` and the report on the
# null-sink loop must agree within 5 ms with no "timing unknown" warning,
# and a 10 ms delay line (ladspa-sdk's sample-exact delay_5s in a
# module-ladspa-sink) must add 10 +- 1 ms against the same filter sink at
# delay 0. A busy machine that makes the devices run dry or over is given
# one more try.
# Usage: latency-loop-test.sh BREVANTO. Exits 77 (skipped) without
# pulseaudio outside CI.
set -uo pipefail

brevanto="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/sound-server.sh
source "$here/../../scripts/sound-server.sh"
start_loop_test

# The median of `latency` through sink $1, or nothing.
latency_through() {
  PULSE_SINK="$1" "$brevanto" latency --playback pulse --recording pulse --json >"$work/latency" 2>"$work/err"
  cat "$work/latency" "$work/err" >&2
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["latency_ms"])' "$work/latency" 2>/dev/null
}
within() { awk -v v="$1" -v a="$2" -v b="$3" 'BEGIN { exit !(v != "" && v >= a && v <= b) }'; }
busy() { grep -qE "ran out of audio|lost audio" "$work/err"; }

attempt_loops() {
  local failures=0 latency report d0 d10
  latency=$(latency_through bench)
  "$brevanto" report --playback pulse --recording pulse >"$work/report" 2>"$work/err"
  cat "$work/err"
  busy && return 2
  report=$(awk '$1 == "latency_left" { print $2 }' "$work/report")
  echo "null-sink loop: latency $latency ms, report $report ms"
  if [ -z "$latency" ] || [ -z "$report" ] || ! within "$(awk -v a="$latency" -v b="$report" 'BEGIN { print a - b }')" -5 5; then
    echo "FAIL: latency and the report differ by more than 5 ms"
    failures=$((failures + 1))
  fi
  if grep -q "did not tell when they played and recorded" "$work/err"; then
    echo "FAIL: the report says the timing is unknown"
    failures=$((failures + 1))
  fi

  pactl load-module module-ladspa-sink sink_name=line0 sink_master=bench plugin=delay label=delay_5s \
    control=0,1 >/dev/null || { echo "FAIL: no ladspa delay line (ladspa-sdk)"; return 1; }
  pactl load-module module-ladspa-sink sink_name=line10 sink_master=bench plugin=delay label=delay_5s \
    control=0.01,1 >/dev/null || return 1
  d0=$(latency_through line0)
  busy && return 2
  d10=$(latency_through line10)
  busy && return 2
  echo "delay line: $d0 ms at 0, $d10 ms at 10 ms"
  if [ -z "$d0" ] || [ -z "$d10" ] || ! within "$(awk -v a="$d10" -v b="$d0" 'BEGIN { print a - b }')" 9 11; then
    echo "FAIL: the 10 ms line does not add 10 +- 1 ms"
    failures=$((failures + 1))
  fi
  [ "$failures" -eq 0 ]
}

for attempt in 1 2; do
  attempt_loops
  status=$?
  [ "$status" -eq 0 ] && { echo "PASS"; exit 0; }
  [ "$status" -eq 2 ] && [ "$attempt" -eq 1 ] || exit 1
  echo "the devices ran dry or over (a busy machine): trying again"
  pactl unload-module module-ladspa-sink 2>/dev/null || true
done
exit 1
