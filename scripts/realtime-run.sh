#!/usr/bin/env bash
# A real-time run with the other core kept busy: builds audio_realtime_run
# and runs it for SECONDS (default 60) of wall-clock time. It prints the
# capture blocks received against those expected, the playback underruns,
# the capture overruns, the longest tick, the latest tick start and the
# largest gap between ticks, and fails when a block went missing or the
# output ran dry. BREVANTO_LOAD="stress-ng --cpu 4 --vm 2" replaces the busy
# loops with that load (stress-ng is installed when missing).
#
#   bash scripts/realtime-run.sh [SECONDS] [--pulse [--untimed]]
#
# On the virtual devices (BREVANTO_VIRTUAL applies), or with --pulse on
# ALSA's "pulse" device through a private PulseAudio daemon's null-sink loop,
# so the ALSA streams' own buffering is what is put to the test; --untimed
# opens them as the main window's display and the sweep do, in the sound
# server's longer periods.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
pcm=""
if [ "${2:-}" = "--pulse" ]; then pcm=pulse; fi
untimed=""
if [ -n "$pcm" ] && [ "${3:-}" = "--untimed" ]; then untimed=untimed; fi
build="${BUILD_DIR:-build}"

bash scripts/setup.sh --test
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target audio_realtime_run

if [ -n "$pcm" ]; then
  source scripts/sound-server.sh
  start_sound_server
  export PULSE_SINK="$BREVANTO_PULSE_SINK" PULSE_SOURCE="$BREVANTO_PULSE_SOURCE"
fi

# One busy loop per core but one, so the tick shares its core with nothing
# of ours but competes with a fully loaded machine; or the load asked for.
busy=()
if [ -n "${BREVANTO_LOAD:-}" ]; then
  read -r -a load <<<"$BREVANTO_LOAD"
  command -v "${load[0]}" >/dev/null || bash scripts/setup.sh "${load[0]}"
  "${load[@]}" >/dev/null &
  busy+=($!)
else
  for _ in $(seq $(( $(nproc) - 1 ))); do
    ( while :; do :; done ) &
    busy+=($!)
  done
fi
finish() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$pcm" ]; then stop_sound_server; fi
}
trap finish EXIT

"./$build/bench/audio/audio_realtime_run" "$seconds" $pcm $untimed
