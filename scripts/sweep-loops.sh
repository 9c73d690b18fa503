#!/usr/bin/env bash
# Real-time sine sweeps through a private PulseAudio daemon, the way a user
# runs them: RUNS full sweeps through a plain null-sink loop and RUNS more
# through the same loop with 100 ms of added latency (module-loopback into
# a second null sink). Both loops are lossless, so every point should read
# full scale: a CSV row more than 0.1 dB from 0 dB is a bad point. Prints,
# for each sweep, its duration, exit status and bad points, then the totals.
#
#   bash scripts/sweep-loops.sh [RUNS]      (default 5; a sweep takes 2-3 minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="${BUILD_DIR:-build}"

bash scripts/setup.sh --test
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target brevanto

source scripts/sound-server.sh
start_sound_server
work=$(mktemp -d)
finish() {
  stop_sound_server
  rm -rf "$work"
}
trap finish EXIT

pactl load-module module-null-sink sink_name=sweep_hear >/dev/null
pactl load-module module-loopback source="$BREVANTO_PULSE_SINK.monitor" sink=sweep_hear latency_msec=100 >/dev/null

brevanto="./$build/brevanto"
index_of_pulse() {
  "$brevanto" devices | awk -F'\t' -v kind="$1" '$1 == kind && $5 == "pulse" { print $2; exit }'
}
playback=$(index_of_pulse playback)
recording=$(index_of_pulse recording)
if [ -z "$playback" ] || [ -z "$recording" ]; then
  echo "ALSA lists no pulse device" >&2
  exit 1
fi

# sweep LABEL SOURCE: RUNS sweeps recorded from SOURCE.
sweep() {
  local label="$1" source="$2" bad_total=0 rows_total=0
  echo "== $label (recording from $source)"
  for run in $(seq "$runs"); do
    local csv="$work/$label-$run.csv" start end status=0
    start=$(date +%s.%N)
    PULSE_SINK="$BREVANTO_PULSE_SINK" PULSE_SOURCE="$source" \
      "$brevanto" sweep --playback "$playback" --recording "$recording" --csv "$csv" \
      >"$work/out" 2>"$work/err" || status=$?
    end=$(date +%s.%N)
    local rows bad
    [ -f "$csv" ] || : >"$csv"
    rows=$(tail -n +3 "$csv" | wc -l)
    bad=$(tail -n +3 "$csv" | tr -d '\r' | awk -F, '{ d = $3 < 0 ? -$3 : $3; if (d > 0.1) n++ } END { print n + 0 }')
    bad_total=$((bad_total + bad))
    rows_total=$((rows_total + rows))
    printf 'run %d: %s s, exit %d, %d of %d points bad\n' "$run" \
      "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')" "$status" "$bad" "$rows"
    if [ -s "$work/err" ]; then sed 's/^/  /' "$work/err"; fi
  done
  echo "$label: $bad_total of $rows_total points bad"
}

sweep plain "$BREVANTO_PULSE_SINK.monitor"
sweep loop100ms sweep_hear.monitor
