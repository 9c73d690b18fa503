#!/usr/bin/env bash
# Runs the results store's benchmark on SQLite and on a private PostgreSQL
# server (scripts/postgres-server.sh, durable writes as in production),
# stopped again at the end. Goals: keeping one run under 50 ms, history over
# 10,000 runs under 200 ms.
#
#   bash scripts/store-bench.sh [build-dir] [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
bash scripts/setup.sh --test
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target store_bench
source scripts/postgres-server.sh
start_postgres
trap stop_postgres EXIT
BREVANTO_BENCH_POSTGRES="$POSTGRES_URL" "$build/bench/store/store_bench" "$@"
