#!/usr/bin/env bash
# The program started where things are not as they should be: from a folder
# that was deleted or lies too deep for an absolute path, with standard
# output full, with a display that can not be reached, and with a bad
# BREVANTO_VIRTUAL under a display. Each ends with a clear line and its
# status, never an abort.
# Usage: program-start-test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d /tmp/brevanto-start.XXXXXX)
box=""
trap '[ -n "$box" ] && kill "$box" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" BREVANTO_AUDIO=virtual
unset BREVANTO_VIRTUAL

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS TEXT WHAT COMMAND...: runs COMMAND (in the current folder),
# and wants its exit status and TEXT in what it printed on either stream.
expect() {
  local want=$1 text=$2 what=$3 status
  shift 3
  "$@" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq "$want" ] || fail "$what: exit status $status, not $want: $(cat "$work/err")"
  grep -qF -- "$text" "$work/out" "$work/err" || fail "$what: no '$text' in: $(cat "$work/out" "$work/err")"
  ! grep -q "terminate called\|Aborted" "$work/err" || fail "$what: aborted: $(cat "$work/err")"
}

# ---- a start folder deleted before the start: only a relative path fails
mkdir "$work/gone"
(
  cd "$work/gone" && rmdir "$work/gone"
  expect 0 "brevanto " "--version in a deleted folder" "$program" --version
  expect 0 "Usage: brevanto" "--help in a deleted folder" "$program" --help
  expect 0 "Virtual Output" "devices in a deleted folder" "$program" devices --fast
  expect 0 "count" "average in a deleted folder" \
    "$program" average --fast --seconds 0.1 --csv "$work/average.csv"
  [ -s "$work/average.csv" ] || fail "average in a deleted folder wrote no table"
  expect 1 "give the whole path" "a relative path in a deleted folder" \
    "$program" average --fast --seconds 0.1 --csv average.csv
  exit "$failures"
) || failures=$((failures + $?))

# ---- a relative name that fits, from a folder deeper than an absolute path may be
(
  cd "$work" || exit 1
  step=$(printf 'd%.0s' $(seq 200))
  for _ in $(seq 22); do
    mkdir "$step" && cd "$step" || exit 1
  done
  expect 0 "count" "a relative name from a deep folder" \
    "$program" average --fast --seconds 0.1 --csv average.csv
  [ -s average.csv ] || fail "a relative name from a deep folder: no table written there"
  exit "$failures"
) || failures=$((failures + $?))

# ---- output that can not be written is a failure
"$program" --version >/dev/full 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "--version into a full disk: exit status $status, not 1"
grep -q "No space left" "$work/err" || fail "--version into a full disk: $(cat "$work/err")"

# ---- a display that can not be reached
cd "$work" || exit 1
expect 1 "DISPLAY=:87" "an X display that is not there" \
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:87 "$program" --screenshot x.png
grep -q "QT_QPA_PLATFORM=offscreen" "$work/err" || fail "an X display that is not there: no way without one told"
expect 1 "DISPLAY=:87" "the window on an X display that is not there" \
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:87 "$program"
expect 1 "WAYLAND_DISPLAY=nowhere" "a Wayland display that is not there" \
  env -u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY=nowhere "$program" --screenshot x.png

# ---- a bad BREVANTO_VIRTUAL: one line on standard error, and under a
# display a message box too, which waits for the user
expect 2 "BREVANTO_VIRTUAL" "a bad BREVANTO_VIRTUAL for a screenshot" \
  env QT_QPA_PLATFORM=offscreen BREVANTO_VIRTUAL=bogus=1 "$program" --screenshot x.png
QT_QPA_PLATFORM=offscreen BREVANTO_VIRTUAL=bogus=1 "$program" 2>"$work/err" &
box=$!
sleep 3
if kill -0 "$box" 2>/dev/null; then
  kill "$box"
else
  wait "$box"
  fail "a bad BREVANTO_VIRTUAL under a display ended at once (status $?) instead of showing a box"
fi
box=""
grep -q "BREVANTO_VIRTUAL" "$work/err" || fail "a bad BREVANTO_VIRTUAL under a display: $(cat "$work/err")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "program start: all passed"
