#!/usr/bin/env bash
# Sets up the machine, builds Brevanto and runs every test. A private
# PulseAudio daemon with a null sink serves the tests that go through ALSA.
# BREVANTO_WERROR=ON turns compiler warnings into errors, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test
cmake -S . -B build -G Ninja -DBREVANTO_WERROR="${BREVANTO_WERROR:-OFF}" >/dev/null
cmake --build build

source scripts/sound-server.sh
start_sound_server
trap stop_sound_server EXIT

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j 2
