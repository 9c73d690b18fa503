#!/usr/bin/env bash
# The results store on a real PostgreSQL server, as a line of stations uses
# it: the store's own PostgreSQL tests, then four stations storing reports
# at once, one more while the server is stopped (its run kept in the
# station's own store), and after the restart `history --sync` sends it:
# every serial is on the server once. The server is the script's own
# (scripts/postgres-server.sh), stopped at the end.
# Usage: postgres-line-test.sh BREVANTO STORE_TESTS. Exits 77 (skipped)
# without a PostgreSQL server installed, outside CI.
set -uo pipefail

brevanto="$1"
store_tests="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/postgres-server.sh
source "$here/../../scripts/postgres-server.sh"
use_private_postgres

work=$(mktemp -d)
finish() {
  stop_postgres
  rm -rf "$work"
}
trap finish EXIT
# Nothing here needs to survive a crash of the machine.
start_postgres -c fsync=off || exit 1
create_postgres_database line || exit 1
url="$POSTGRES_URL/line"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

BREVANTO_TEST_POSTGRES="$POSTGRES_URL" "$store_tests" --gtest_filter='*Postgres*:RunKeeping.*' --gtest_brief=1 ||
  fail "the store's tests on PostgreSQL"

# Station N: a home of its own, so a local store of its own.
station() {
  local n="$1"
  shift
  mkdir -p "$work/station$n"
  HOME="$work/station$n" XDG_DATA_HOME="$work/station$n/data" BREVANTO_AUDIO=virtual \
    "$brevanto" report --fast --serial "L$n" --station "station$n" --operator ana "$@" \
    >"$work/station$n/out" 2>"$work/station$n/err"
}

pids=()
for n in 1 2 3 4; do
  station "$n" --store "$url" &
  pids+=($!)
done
for n in 1 2 3 4; do
  wait "${pids[$((n - 1))]}" || { fail "station $n exited $?"; cat "$work/station$n/err"; }
done

# The server stopped: the run is kept, the exit status is the report's. The
# password (which trust authentication does not ask for) is never shown.
postgres_ctl stop || fail "the server did not stop"
away="postgresql://brevanto:s3cret@127.0.0.1:$POSTGRES_PORT/line"
station 5 --store "$away" || { fail "station 5 exited $? while the server was away"; }
cat "$work/station5/err"
grep -q "the run is kept in" "$work/station5/err" || fail "station 5 did not say where its run is kept"
grep -q "s3cret" "$work/station5/err" "$work/station5/out" && fail "the password was shown"
grep -q "postgresql://brevanto:\*\*\*@" "$work/station5/err" || fail "the URL is not shown masked"

postgres_ctl start || fail "the server did not start again"
HOME="$work/station5" XDG_DATA_HOME="$work/station5/data" "$brevanto" history --store "$url" --sync \
  >/dev/null 2>"$work/sync.err" || { fail "history --sync exited $?"; cat "$work/sync.err"; }
cat "$work/sync.err"
# Once more: nothing is sent twice.
HOME="$work/station5" XDG_DATA_HOME="$work/station5/data" "$brevanto" history --store "$url" --sync \
  >/dev/null 2>"$work/sync2.err" || fail "the second history --sync exited $?"
grep -q "sent 0 runs" "$work/sync2.err" || fail "the second --sync sent something: $(cat "$work/sync2.err")"

"$brevanto" history --store "$url" --json >"$work/history.json" || fail "history --json exited $?"
python3 - "$work/history.json" <<'PY' || fail "the server does not hold each of the five serials once"
import json, sys
runs = json.load(open(sys.argv[1]))
serials = sorted(r["serial"] for r in runs)
print("on the server:", serials)
assert serials == ["L1", "L2", "L3", "L4", "L5"], serials
assert all(r["station"] == "station" + r["serial"][1] and r["pass"] is None and r["exit_status"] == 0 for r in runs)
PY

[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
