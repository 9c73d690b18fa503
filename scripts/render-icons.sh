#!/usr/bin/env bash
# Renders the program's icon from its SVG into the PNG sizes of the hicolor
# theme. The PNGs are committed, so building needs no renderer: run this only
# after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v rsvg-convert >/dev/null; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends librsvg2-bin >/dev/null
fi

theme=data/icons/hicolor
svg=$(ls "$theme"/scalable/apps/*.svg)
name=$(basename "$svg" .svg)
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$theme/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" "$svg" --output "$theme/${size}x${size}/apps/$name.png"
done
