#!/usr/bin/env bash
# Runs every command on the virtual devices (--fast) and keeps everything it
# writes in DIR: standard output, standard error, exit status, and every
# CSV, bitmap, WAV, HTML and JSON file. Two such folders, made before and
# after a change that should change no behaviour, are compared with
#   diff -r BEFORE AFTER
# The report's date (the minute it ran) and the folder's own path are
# blanked so that runs compare; white noise is seeded from the clock, so the
# noise average differs from run to run.
#
#   bash scripts/fast-outputs.sh DIR [program]     (program: build/brevanto)
set -euo pipefail
out=${1:?usage: fast-outputs.sh DIR [program]}
program=$(realpath "${2:-build/brevanto}")
mkdir -p "$out"
out=$(realpath "$out")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Settings from a HOME of its own, so the user's output folder never matters.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"
unset BREVANTO_AUDIO BREVANTO_VIRTUAL
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

# run NAME ARGS...: one command in a folder of its own under $out/NAME.
run() {
  local name=$1
  shift
  mkdir -p "$out/$name"
  (cd "$out/$name" && set +e && "$program" "$@" >stdout.txt 2>stderr.txt; echo $? >status.txt)
  find "$out/$name" -type f \( -name '*.json' -o -name '*.html' -o -name '*.txt' \) -print0 |
    xargs -0 -r sed -i -E -e 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}/DATE/g' -e "s#$out#OUT#g"
}

run devices devices --fast
run devices-json devices --fast --json
run sweep sweep --fast --csv sweep.csv --bmp sweep.bmp
run sweep-json sweep --fast --json
run average average --fast --seconds 3 --csv average.csv --bmp average.bmp
run average-noise average --fast --seconds 3 --mode noise --csv average.csv
run average-json average --fast --seconds 2 --json
run locate locate --fast
run locate-json locate --fast --json
run record record --fast --source generator --seconds 1 --freq 1000,3000 --folder takes
run record-device record --fast --seconds 1 --freq 440,880 --folder takes
run record-json record --fast --seconds 1 --folder takes --json
run report report --fast --html report.html --json report.json
run report-json report --fast --json -
BREVANTO_VIRTUAL=latency_ms=20,gain_db=-10,h2_db=-60,crosstalk_db=-70 run report-cable report --fast --json report.json
run report-json-line report --fast --json
run report-json-file report --fast --html report.html --json-file report.json
echo "fast outputs in $out"
