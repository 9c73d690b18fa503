# Sourced by the speed scripts that run the window.
#
# start_xvfb: a virtual X screen on a free display, its files in $work;
# sets DISPLAY and xvfb_pid (for the caller's clean-up), exits 1 when it
# does not start.
start_xvfb() {
  # Xvfb picks a free display and writes its number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1400x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$work/display")"
}

# sample PID: one line per thread of the process (tid, name, CPU ticks of
# user plus system time, minor faults) and a line "all all TICKS FAULTS" for
# the whole process.
sample() {
  local pid=$1 stat
  for stat in /proc/"$pid"/task/*/stat; do
    local tid=${stat%/stat}
    tid=${tid##*/}
    local name
    name=$(cat "/proc/$pid/task/$tid/comm" 2>/dev/null) || continue
    # After the name's closing parenthesis: minflt is the 8th field, utime
    # and stime the 12th and 13th.
    sed 's/^.*) //' "$stat" 2>/dev/null | awk -v t="$tid" -v n="${name// /_}" '{ print t, n, $12 + $13, $8 }'
  done
  sed 's/^.*) //' /proc/"$pid"/stat | awk '{ print "all all", $12 + $13, $8 }'
}
