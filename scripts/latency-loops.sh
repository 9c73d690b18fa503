#!/usr/bin/env bash
# The round-trip latency of real loops through a private PulseAudio daemon,
# RUNS times each, beside an outside yardstick: for the null-sink loop and
# for a sample-exact delay line (ladspa-sdk's delay_5s in a
# module-ladspa-sink) at 0 and at 10 ms, one line a run with `latency`'s
# median, the report's latency and alsabat --roundtriplatency at the same
# buffer and period sizes.
#
#   bash scripts/latency-loops.sh [RUNS]      (default 5; about 40 s a run)
set -uo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="${BUILD_DIR:-build}"
brevanto="./$build/brevanto"

source scripts/sound-server.sh
use_private_sound_server
work=$(mktemp -d)
finish() {
  stop_sound_server
  rm -rf "$work"
}
trap finish EXIT
start_sound_server || exit 1

pactl load-module module-ladspa-sink sink_name=line0 sink_master=bench plugin=delay label=delay_5s \
  control=0,1 >/dev/null || { echo "no ladspa delay line (ladspa-sdk)" >&2; exit 1; }
pactl load-module module-ladspa-sink sink_name=line10 sink_master=bench plugin=delay label=delay_5s \
  control=0.01,1 >/dev/null || exit 1

# alsabat plays a file for its measurement: a second of tone from our recorder.
wav=$("$brevanto" record --fast --source generator --seconds 1 --freq 1000,1000 --folder "$work")

json() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$@" 2>/dev/null; }

printf '%-8s %3s %12s %12s %12s %s\n' loop run latency_ms report_ms alsabat_ms streams
for sink in bench line0 line10; do
  for run in $(seq "$runs"); do
    PULSE_SINK=$sink "$brevanto" latency --playback pulse --recording pulse --json >"$work/latency" 2>"$work/err"
    latency=$(json "$work/latency" latency_ms)
    buffer=$(json "$work/latency" buffer_frames)
    period=$(json "$work/latency" period_frames)
    PULSE_SINK=$sink "$brevanto" report --playback pulse --recording pulse >"$work/report" 2>>"$work/err"
    report=$(awk '$1 == "latency_left" { print $2 }' "$work/report")
    alsabat=$(PULSE_SINK=$sink alsabat -P pulse -C pulse --roundtriplatency --file="$wav" -B "$buffer" -E "$period" \
      2>&1 | awk '/Final round trip latency/ { sub(/ms$/, "", $NF); print $NF }')
    printf '%-8s %3s %12.2f %12.2f %12s %s\n' "$sink" "$run" "${latency:-nan}" "${report:-nan}" "${alsabat:-?}" \
      "$buffer/$period"
    grep -E "ran out of audio|lost audio|not tell" "$work/err" | sed 's/^/    /'
  done
done
