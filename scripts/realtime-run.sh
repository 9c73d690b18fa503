#!/usr/bin/env bash
# A real-time run on the virtual devices with the other core kept busy:
# builds audio_realtime_run and runs it for SECONDS (default 60) of wall-clock
# time. It prints the capture blocks received against those expected, the
# playback underruns, the capture overruns and the longest tick, and fails
# when a block went missing or the output ran dry. BREVANTO_VIRTUAL applies.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build="${BUILD_DIR:-build}"

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target audio_realtime_run

# One busy loop per core but one, so the tick shares its core with nothing
# of ours but competes with a fully loaded machine.
busy=()
for _ in $(seq $(( $(nproc) - 1 ))); do
  ( while :; do :; done ) &
  busy+=($!)
done
stop_busy() { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_busy EXIT

"./$build/bench/audio/audio_realtime_run" "$seconds"
