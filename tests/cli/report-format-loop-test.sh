#!/usr/bin/env bash
# The report at 96 kHz, 32-bit on a real loop: ALSA's "pulse" device into a
# private PulseAudio daemon's null sink running at that rate and format, and
# back from its monitor, which passes every sample unchanged. The report's
# own streams open at exactly that format (nothing resamples), so it must
# show a 24-bit-class floor: dynamic range of 120 dB or more, the response
# within 0.2 dB from 40 Hz to 40 kHz, and the streams' timing known. Prints
# the noise floor it reached and how long the run took. A run in which the
# devices ran dry or over is tried once more.
# Usage: report-format-loop-test.sh BREVANTO. Exits 77 (skipped) without
# pulseaudio outside CI.
set -uo pipefail

brevanto="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/sound-server.sh
source "$here/../../scripts/sound-server.sh"
start_loop_test "rate=96000 format=s32le"

for attempt in 1 2; do
  started=$(date +%s.%N)
  "$brevanto" report --playback pulse --recording pulse --rate 96000 --format s32 \
    --json-file "$work/report.json" >"$work/out" 2>"$work/err"
  status=$?
  took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  cat "$work/out" "$work/err"
  echo "report at 96000 Hz s32 on the pulse loop: exit $status after $took s"
  [ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; exit 1; }
  if python3 - "$work/report.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
failures = []
if r.get("rate") != 96000 or r.get("format") != "s32":
    failures.append("measured at %s %s, not 96000 s32" % (r.get("rate"), r.get("format")))
for f in r["figures"]:
    if f["name"] == "dynamic_range":
        # A bit-exact loop's range lies past the format's floor: a bound ("above").
        reach = f["value"] if f["value"] is not None else f.get("above")
        if reach is None or reach < 120:
            failures.append("dynamic_range_%s %s below 120 dB" % (f["channel"], reach))
        print("dynamic range: %s %s%s dB" % (f["channel"], "> " if f["value"] is None else "", reach))
    if f["name"] in ("noise", "noise_unweighted"):
        floor = f["value"] if f["value"] is not None else "< %s" % f.get("below")
        print("floor: %s_%s %s %s" % (f["name"], f["channel"], floor, f.get("unit", "")))
for c in r["curves"]:
    if c["name"] != "response":
        continue
    worst = max((abs(p[1]) for p in c["points"] if 40 <= p[0] <= 40000), default=None)
    top = max(p[0] for p in c["points"])
    if worst is None or worst > 0.2 or top < 40000:
        failures.append("response_%s: %s dB off, up to %s Hz" % (c["channel"], worst, top))
for w in r["warnings"]:
    if w["code"] == "timing_unknown":
        failures.append("timing_unknown: " + w["text"])
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
  then
    echo "PASS"
    exit 0
  fi
  grep -qE "ran out of audio|lost audio" "$work/err" || break
  echo "the devices ran dry or over (a busy machine): trying again"
done
exit 1
