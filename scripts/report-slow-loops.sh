#!/usr/bin/env bash
# The sound card report through slow real loops of a private PulseAudio
# daemon: the null sink's monitor looped into a second null sink with
# LATENCIES ms added (module-loopback at a fixed rate), recorded from that
# sink's monitor. Each loop is lossless, so the truth is a flat response,
# no glitch, and the daemon's dynamic range; the latency is the one added
# plus the streams' own. A loop slower than the report measures (2 s) must
# be refused, naming its latency. Prints, for each loop, the exit status,
# the refusal if any, and the figures that show a wrong analysis first.
#
#   bash scripts/report-slow-loops.sh [LATENCIES]   (default "300 500 700 1500 2500";
#                                                    about 25 s a loop)
set -euo pipefail
cd "$(dirname "$0")/.."

latencies="${1:-300 500 700 1500 2500}"
build="${BUILD_DIR:-build}"

source scripts/sound-server.sh
start_loop_bench brevanto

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

for ms in $latencies; do
  sink="slow_${ms}ms"
  pactl load-module module-null-sink sink_name="$sink" >/dev/null
  module=$(pactl load-module module-loopback source="$BREVANTO_PULSE_SINK.monitor" sink="$sink" \
    latency_msec="$ms" adjust_time=0)
  status=0
  PULSE_SINK="$BREVANTO_PULSE_SINK" PULSE_SOURCE="$sink.monitor" \
    "$brevanto" report --playback "$playback" --recording "$recording" >"$work/out" 2>"$work/err" || status=$?
  pactl unload-module "$module"
  echo "== $ms ms added: exit $status"
  grep -E '^(latency|response_plus|response_minus|glitches|dynamic_range|imd_db)_' "$work/out" | sed 's/^/  /' || true
  if [ -s "$work/err" ]; then sed 's/^/  /' "$work/err"; fi
done
