#!/usr/bin/env bash
# Runs the sweep loop test through the private PulseAudio daemon that
# scripts/test.sh starts: a null sink to play into, its monitor looped with
# 100 ms of added latency into a second null sink, and that one's monitor
# to record from. The sinks are the test's own, so tests that play into the
# daemon's "bench" sink at the same time do not mix into it.
#   sweep-loop-test.sh SWEEP_LOOP_TESTS [LATENCY_MS]
set -euo pipefail
tests="$1"
latency="${2:-100}"

if [ -z "${BREVANTO_PULSE_SINK:-}" ] || ! pactl info >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "CI needs the sound server of scripts/test.sh" >&2
    exit 1
  fi
  echo "no sound server: run through scripts/test.sh" >&2
  exit 77
fi

modules=()
unload() {
  for m in "${modules[@]}"; do pactl unload-module "$m" 2>/dev/null || true; done
}
trap unload EXIT
suffix=$$
modules+=("$(pactl load-module module-null-sink sink_name="sweep_play_$suffix")")
modules+=("$(pactl load-module module-null-sink sink_name="sweep_hear_$suffix")")
# At a fixed rate, as a loop through one sound card runs: the loopback's
# own rate control would shift the pitch by up to 0.02%, which a 100 ms
# block hears as up to 1 dB less at 20 kHz (the sweep flags such points).
modules+=("$(pactl load-module module-loopback source="sweep_play_$suffix.monitor" sink="sweep_hear_$suffix" \
  latency_msec="$latency" adjust_time=0)")

export PULSE_SINK="sweep_play_$suffix" PULSE_SOURCE="sweep_hear_$suffix.monitor" BREVANTO_SWEEP_LOOP=1
"$tests" --gtest_filter='SweepLoop.*'
