#!/usr/bin/env bash
# The ALSA loop test through PipeWire: a private pipewire, wireplumber and
# pipewire-pulse (scripts/pipewire-server.sh) with a null sink as the
# default sink and its monitor as the default source; the generator plays
# and is captured back through ALSA's "pipewire" device for 10 s: tone level
# within 0.5 dB, no capture block missing, no underrun or overrun.
# Usage: pipewire-loop-test.sh AUDIO_TESTS. Exits 77 (skipped) without
# PipeWire outside CI.
set -uo pipefail

audio_tests="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in pipewire wireplumber pipewire-pulse dbus-run-session pactl; do
  if ! command -v "$tool" >/dev/null; then
    [ "${CI:-}" = true ] && { echo "CI needs $tool (scripts/setup.sh)"; exit 1; }
    echo "no $tool: skipped"
    exit 77
  fi
done
# wireplumber wants a session bus; this one is the test's own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${BREVANTO_OWN_BUS:-}" ]; then
  BREVANTO_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=../../scripts/pipewire-server.sh
source "$here/../../scripts/pipewire-server.sh"
trap stop_pipewire_server EXIT
start_pipewire_server || exit 1
unset BREVANTO_PULSE_SINK BREVANTO_PULSE_SOURCE
BREVANTO_LOOP_PCM=pipewire "$audio_tests" --gtest_filter='AlsaLoop.*'
