#!/usr/bin/env bash
# The main window's cost on the path every user has: capturing a live tone
# through a sound server, against its cost on the virtual devices, measured
# in one run on one Xvfb. A private PulseAudio daemon (sound-server.sh)
# plays a 1 kHz tone into its null sink (module-sine); the window captures
# the sink's monitor through ALSA's default device, which the pulse plugin
# makes the daemon's client, and the script checks that the daemon has the
# window's stream. The virtual runs are scripts/measure-speed.sh's: the
# virtual devices with the playback device open. Both show four live plots.
# The runs alternate (virtual, capture, virtual, ...), RUNS of each, every
# one SECONDS long after 3 s of start-up; each run's CPU is read from
# /proc/PID/task/*/stat (user + system time of the process and of each
# thread), so other programs on the machine move it little. Printed per run
# and as the median of the runs, in % of one core: the whole program, the
# window thread, the tick thread, the ALSA I/O threads (brevanto-alsa), the
# sound server's client threads (PulseAudio's threaded-ml) and the rest (Qt's
# own), and the window thread's minor page faults per second.
# Then the CPU per plot drawn (four plots at 10 Hz: % of a core / 4 = ms per
# plot), of the program and of the window thread alone.
# Goals (the capture's medians): the program at most 1.15 times its CPU on
# the virtual devices and under 3% of one core, at most 0.96 ms per plot
# drawn; under 1 page fault a second.
#
#   bash scripts/measure-capture.sh [build-dir] [seconds] [runs]    (build, 30, 3)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${2:-30}
runs=${3:-3}
settle=3
command -v Xvfb >/dev/null || bash scripts/setup.sh xvfb
cmake --build "$build" --target brevanto >/dev/null

source scripts/sound-server.sh
start_sound_server
work=$(mktemp -d /tmp/brevanto-capture.XXXXXX)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  stop_sound_server
  rm -rf "$work"
}
trap cleanup EXIT
pactl load-module module-sine sink="$BREVANTO_PULSE_SINK" frequency=1000 >/dev/null
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
printf 'XDG_MUSIC_DIR="%s"\n' "$work/music" >"$XDG_CONFIG_HOME/user-dirs.dirs"
ticks=$(getconf CLK_TCK)

# start_xvfb, and sample PID: CPU ticks and faults by thread.
source scripts/speed-run.sh

# measure LABEL [--play]: one run of the window; appends "LABEL program
# window tick alsa client other faults" to $work/figures.
measure() {
  local label=$1
  shift
  local log="$work/log-$label"
  QT_QPA_PLATFORM=xcb "$build/brevanto" --screenshot "$work/window-$label.png" --after $((seconds + settle + 2)) "$@" \
    2>"$log" &
  local pid=$!
  sleep "$settle"
  if [ "$label" = capture ] && ! pactl list short source-outputs | grep -q .; then
    echo "measure-capture: the window records nothing from the sound server" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    return 1
  fi
  sample "$pid" >"$work/before"
  local from to
  from=$(date +%s.%N)
  sleep "$seconds"
  sample "$pid" >"$work/after"
  to=$(date +%s.%N)
  if ! wait "$pid"; then
    echo "measure-capture: the window failed:" >&2
    cat "$log" >&2
    return 1
  fi
  awk -v pid="$pid" -v hz="$ticks" -v span="$(echo "$to - $from" | bc)" -v label="$label" '
    FNR == NR { cpu0[$1] = $3; flt0[$1] = $4; next }
    ($1 in cpu0) {
      cpu = 100 * ($3 - cpu0[$1]) / hz / span
      if ($1 == "all") all = cpu
      else if ($1 == pid) { win = cpu; flt = ($4 - flt0[$1]) / span }
      else if ($2 == "brevanto-tick") tick += cpu
      else if ($2 == "brevanto-alsa") alsa += cpu
      else if ($2 == "threaded-ml") client += cpu
      else other += cpu
    }
    END { printf "%s %.2f %.2f %.2f %.2f %.2f %.2f %.1f\n", label, all, win, tick, alsa, client, other, flt }
  ' "$work/before" "$work/after" >>"$work/figures"
  tail -n 1 "$work/figures" | awk '{ printf "%-8s program %5.2f%%  window %5.2f%%  tick %5.2f%%  ALSA I/O %5.2f%%  sound server client %5.2f%%  other %5.2f%%  window faults %.1f/s\n", $1, $2, $3, $4, $5, $6, $7, $8 }'
}

start_xvfb

echo "$runs runs of each, $seconds s each; CPU in % of one core (user + system)"
for _ in $(seq "$runs"); do
  BREVANTO_AUDIO=virtual measure virtual --play
  BREVANTO_AUDIO=alsa PULSE_SOURCE="$BREVANTO_PULSE_SOURCE" measure capture
done

# The median of each column per label, then the goals.
awk -v runs="$runs" '
  function median(label, col,   n, i, j, v, t) {
    n = 0
    for (i = 1; i <= rows; i++) if (lab[i] == label) v[++n] = val[i, col]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { rows++; lab[rows] = $1; for (c = 2; c <= NF; c++) val[rows, c] = $c }
  END {
    for (k = 1; k <= 2; k++) {
      label = k == 1 ? "virtual" : "capture"
      printf "median %-8s program %5.2f%%  window %5.2f%%  tick %5.2f%%  ALSA I/O %5.2f%%  sound server client %5.2f%%  other %5.2f%%  window faults %.1f/s\n",
        label, median(label, 2), median(label, 3), median(label, 4), median(label, 5), median(label, 6),
        median(label, 7), median(label, 8)
    }
    v = median("virtual", 2); c = median("capture", 2)
    ratio = v > 0 ? c / v : 0
    printf "per plot drawn: capture %.2f ms (window thread %.2f ms), virtual %.2f ms (window thread %.2f ms); goal at most 0.96 ms\n",
      c / 4, median("capture", 3) / 4, v / 4, median("virtual", 3) / 4
    ok = (c <= 1.15 * v && c < 3 && c / 4 <= 0.96 && median("capture", 8) < 1 && median("virtual", 8) < 1)
    printf "capture / virtual: %.2fx (goal at most 1.15x), capture %.2f%% (goal under 3%%): %s\n", ratio, c,
      ok ? "met" : "MISSED"
    exit ok ? 0 : 1
  }' "$work/figures"
