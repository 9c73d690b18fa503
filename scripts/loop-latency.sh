#!/usr/bin/env bash
# The round-trip latency of a private PulseAudio daemon's null-sink loop,
# measured twice: through our own ALSA streams (audio_loop_latency: a click
# every half second, timed where the program hands it over and gets it
# back), and by alsabat --roundtriplatency with the same buffer and period
# sizes, as an outside yardstick.
#
#   bash scripts/loop-latency.sh [CLICKS]      (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."

clicks="${1:-10}"
build="${BUILD_DIR:-build}"

source scripts/sound-server.sh
start_loop_bench audio_loop_latency brevanto
export PULSE_SINK="$BREVANTO_PULSE_SINK" PULSE_SOURCE="$BREVANTO_PULSE_SOURCE"

echo "== our streams"
"./$build/bench/audio/audio_loop_latency" pulse "$clicks"

# alsabat plays a file for its measurement: a second of tone from our recorder.
wav=$("./$build/brevanto" record --source generator --seconds 1 --freq 1000,1000 --folder "$work")
read -r buffer period < <("./$build/bench/audio/audio_loop_latency" --frames)
echo "== alsabat, buffer $buffer frames, period $period frames"
alsabat -P pulse -C pulse --roundtriplatency --file="$wav" -B "$buffer" -E "$period" 2>&1 |
  grep -E "round trip latency|Return value"
