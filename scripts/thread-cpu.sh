# Sourced by the speed scripts: `sample PID` prints one line per thread of
# the process (tid, name, CPU ticks of user plus system time, minor faults)
# and a line "all all TICKS FAULTS" for the whole process.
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
