#!/usr/bin/env bash
# Builds Brevanto and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (float-to-integer overflow included) and runs
# the test suite, as test.sh does (but the real-time sound-server loops), on
# its own private PulseAudio. Any
# finding fails the test that meets it. Benchmarks are left out: they run
# nothing the tests do not. BREVANTO_WERROR as in test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-asan -G Ninja -DBREVANTO_ASAN=ON -DBREVANTO_BENCHMARKS=OFF "${launcher[@]}" \
  -DBREVANTO_WERROR="${BREVANTO_WERROR:-OFF}" >/dev/null
cmake --build build-asan

source scripts/sound-server.sh
start_sound_server
trap stop_sound_server EXIT

# Leaks are looked for in our code only: the system libraries below keep
# caches for the life of the process by design, which LeakSanitizer would
# report as lost at exit.
export LSAN_OPTIONS="suppressions=$PWD/scripts/asan-leaks.supp print_suppressions=0"
export ASAN_OPTIONS="abort_on_error=1 detect_leaks=1 strict_string_checks=1 detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
# The loops through real sound servers run against the clock; slowed down
# two- to threefold by the sanitizers they would report a busy machine, not
# a fault. test.sh runs them at full speed.
ctest --test-dir build-asan --output-on-failure -j 2 -E '^(AlsaLoop\.|PipeWireLoop$|ReportPulseLoop$|ReportFormatPulseLoop$|LatencyPulseLoop$|StuckSoundServer$|SweepLoop$)'

