#!/usr/bin/env bash
# Redraws the reference pictures of the plot tests (tests/graph/golden) and
# the two example pictures of the main panels (docs/plots-dark.png,
# docs/plots-light.png). Run it only after a deliberate change to how plots
# look, and look at the pictures before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-graph}
cmake -S . -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 plot_gallery

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$build/tools/plot_gallery" "$out"

mkdir -p tests/graph/golden docs
for scheme in dark light; do
  cp "$out/plots-$scheme.png" docs/
  for kind in waveform waveform-split spectrum-log spectrum-linear sweep average; do
    cp "$out/$scheme-$kind.png" tests/graph/golden/
  done
done
echo "make-golden-plots: wrote tests/graph/golden and docs/plots-{dark,light}.png"
