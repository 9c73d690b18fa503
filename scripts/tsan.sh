#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer and runs them
# (BREVANTO_WERROR as in test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test
cmake -S . -B build-tsan -G Ninja -DBREVANTO_TSAN=ON -DBREVANTO_WERROR="${BREVANTO_WERROR:-OFF}" >/dev/null
targets=$(ls tests | sed -n 's/^\(engine\|audio\|app\|measure\|report\)$/\1_tests/p')
cmake --build build-tsan --target $targets
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export QT_QPA_PLATFORM=offscreen
for t in $targets; do
  echo "== $t (ThreadSanitizer)"
  ./build-tsan/tests/${t%_tests}/$t --gtest_filter='Threaded*'
done
