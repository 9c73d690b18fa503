#!/usr/bin/env bash
# Real-time sine sweeps through a private PulseAudio daemon, the way a user
# runs them: RUNS full sweeps through each of four loops.
#  plain      the null sink's own monitor;
#  loop100ms  the same looped with 100 ms of added latency into a second
#             null sink (module-loopback at a fixed rate, as a loop through
#             one sound card runs);
#  line100ms  played through a sample-exact 100 ms delay line in front of
#             the null sink (ladspa-sdk's delay_5s in a module-ladspa-sink),
#             recorded from the null sink's monitor;
#  adaptive   that loop with the loopback's rate control on, which shifts
#             the pitch by up to 0.02% and so takes up to 1 dB off 20 kHz
#             in a 100 ms block: the sweep must flag, not store, such points.
# The first two are lossless, so every point should read full scale: a CSV
# row more than 0.1 dB from 0 dB is a bad point. Prints, for each sweep, its
# duration, its CPU time (user + system, as bash's `time` reads it) and the
# share of one core that is over the sweep (goal under 1%), exit status, bad
# points and what the sweep flagged, then the totals.
#
#   bash scripts/sweep-loops.sh [RUNS]      (default 5; a sweep takes 2-3 minutes)
#   SWEEP_LOOPS="loop100ms" bash scripts/sweep-loops.sh 1   (only those loops)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="${BUILD_DIR:-build}"

TIMEFORMAT='%U %S'
source scripts/sound-server.sh
start_loop_bench brevanto

pactl load-module module-null-sink sink_name=sweep_hear >/dev/null
pactl load-module module-loopback source="$BREVANTO_PULSE_SINK.monitor" sink=sweep_hear latency_msec=100 \
  adjust_time=0 >/dev/null
pactl load-module module-null-sink sink_name=sweep_drift >/dev/null
pactl load-module module-loopback source="$BREVANTO_PULSE_SINK.monitor" sink=sweep_drift latency_msec=100 >/dev/null
pactl load-module module-ladspa-sink sink_name=sweep_line sink_master="$BREVANTO_PULSE_SINK" plugin=delay \
  label=delay_5s control=0.1,1 >/dev/null

brevanto="./$build/brevanto"
index_of_pulse() {
  "$brevanto" devices | awk -F'\t' -v kind="$1" '$1 == kind && $5 == "pulse" { print $2; exit }'
}
playback=$(index_of_pulse playback)
recording=$(index_of_pulse recording)
if [ -z "$playback" ] || [ -z "$recording" ]; then
  echo "ALSA lists no pulse device" >&2
  exit 1
fi

# The frequencies the sweep's --json output in $1 flags, one a line; every
# one of them when it heard no signal at all.
flagged_frequencies() {
  if grep -q '"no_signal":true' "$1"; then
    echo all
    return
  fi
  grep -o '"\(floor\|unheard\)_hz":\[[^]]*\]' "$1" | sed 's/.*\[//; s/\]//' | tr ',' '\n' | awk 'NF { print $1 + 0 }'
}

# sweep LABEL SOURCE [SINK]: RUNS sweeps played into SINK (the null sink
# by default) and recorded from SOURCE.
sweep() {
  local label="$1" source="$2" sink="${3:-$BREVANTO_PULSE_SINK}" bad_total=0 silent_total=0 rows_total=0
  echo "== $label (playing into $sink, recording from $source)"
  for run in $(seq "$runs"); do
    local csv="$work/$label-$run.csv" start end status=0
    start=$(date +%s.%N)
    {
      time PULSE_SINK="$sink" PULSE_SOURCE="$source" \
        "$brevanto" sweep --playback "$playback" --recording "$recording" --csv "$csv" --json \
        >"$work/out" 2>"$work/err"
    } 2>"$work/time" || status=$?
    end=$(date +%s.%N)
    local rows counts bad silent
    [ -f "$csv" ] || : >"$csv"
    rows=$(tail -n +3 "$csv" | wc -l)
    # A bad point the sweep did not flag is stored silently: the fault that
    # must never happen.
    counts=$(tail -n +3 "$csv" | tr -d '\r' | awk -F, -v flagged="$(flagged_frequencies "$work/out")" '
      BEGIN { n = split(flagged, f, "\n"); for (i = 1; i <= n; i++) isFlagged[f[i] + 0] = 1 }
      { d = $3 < 0 ? -$3 : $3
        if (d > 0.1) { bad++; if (flagged != "all" && !(($1 + 0) in isFlagged)) silent++ } }
      END { print bad + 0, silent + 0 }')
    read -r bad silent <<<"$counts"
    bad_total=$((bad_total + bad))
    silent_total=$((silent_total + silent))
    rows_total=$((rows_total + rows))
    printf 'run %d: %s, exit %d, %d of %d points bad, %d of them not flagged\n' "$run" \
      "$(awk -v a="$start" -v b="$end" -v cpu="$(cat "$work/time")" 'BEGIN {
        split(cpu, t, " "); printf "%.1f s, CPU %.2f s (%.2f%% of a core)", b - a, t[1] + t[2],
          100 * (t[1] + t[2]) / (b - a) }')" "$status" "$bad" "$rows" "$silent"
    if [ -s "$work/err" ]; then sed 's/^/  /' "$work/err"; fi
  done
  echo "$label: $bad_total of $rows_total points bad, $silent_total of them not flagged"
}

for loop in ${SWEEP_LOOPS:-plain loop100ms line100ms adaptive}; do
  case "$loop" in
    plain) sweep plain "$BREVANTO_PULSE_SINK.monitor" ;;
    loop100ms) sweep loop100ms sweep_hear.monitor ;;
    line100ms) sweep line100ms "$BREVANTO_PULSE_SINK.monitor" sweep_line ;;
    adaptive) sweep adaptive sweep_drift.monitor ;;
    *) echo "no loop $loop (plain, loop100ms, line100ms, adaptive)" >&2 ;;
  esac
done
