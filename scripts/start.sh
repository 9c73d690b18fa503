#!/usr/bin/env bash
# Sets up the machine, builds Brevanto and starts it. Without a sound card
# it runs on its built-in virtual devices.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target brevanto
exec ./build/brevanto "$@"
