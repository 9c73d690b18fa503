# Starts and stops a private PulseAudio daemon with a null sink "bench", for
# the tests that play and capture through ALSA's "pulse" device. Sourced.
# Everything the daemon and its clients keep (socket, cookie, state) lives in
# one temporary folder, so it never meets a desktop's own sound server.

# Optional: more arguments of the null sink, e.g. "rate=96000 format=s32le"
# for a sink that runs at that rate and format.
start_sound_server() {
  local sink_options="${1:-}"
  SOUND_SERVER_DIR=$(mktemp -d /tmp/brevanto-pulse.XXXXXX)
  chmod 700 "$SOUND_SERVER_DIR"
  export XDG_RUNTIME_DIR="$SOUND_SERVER_DIR"
  export PULSE_RUNTIME_PATH="$SOUND_SERVER_DIR/pulse"
  export PULSE_STATE_PATH="$SOUND_SERVER_DIR/state"
  export PULSE_CONFIG_PATH="$SOUND_SERVER_DIR/config"
  unset PULSE_SERVER PULSE_SINK PULSE_SOURCE
  # As root the daemon warns that it is meant for a user session; the warning
  # goes to the log with everything else.
  # A loop built with module-loopback resamples (it tunes its rate to hold
  # the latency). The daemon's default resampler, speex-float-1, takes 3 to
  # 8 dB off 18-20 kHz and folds 5 to 8% of a tone's power there into
  # aliases; speex-float-10 passes a tone up to 20 kHz unchanged.
  if ! pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes --resample-method=speex-float-10 \
      --load="module-null-sink sink_name=bench${sink_options:+ $sink_options}" \
      --load=module-native-protocol-unix \
      --log-target=file:"$SOUND_SERVER_DIR/pulse.log" 2>>"$SOUND_SERVER_DIR/pulse.log"; then
    echo "sound server: pulseaudio did not start:" >&2
    tail -n 20 "$SOUND_SERVER_DIR/pulse.log" >&2 || true
    return 1
  fi
  local ready=""
  for _ in $(seq 50); do
    if pactl info >/dev/null 2>&1; then ready=1; break; fi
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    echo "sound server: pulseaudio does not answer:" >&2
    tail -n 20 "$SOUND_SERVER_DIR/pulse.log" >&2 || true
    stop_sound_server
    return 1
  fi
  export BREVANTO_PULSE_SINK=bench
  export BREVANTO_PULSE_SOURCE=bench.monitor
}

stop_sound_server() {
  if [ -n "${SOUND_SERVER_DIR:-}" ] && [ -d "$SOUND_SERVER_DIR" ]; then
    local pid
    pid=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null || true)
    pulseaudio --kill 2>/dev/null || true
    # Let it go before its folder does. Watched by its pid: asking
    # `pulseaudio --check` would make its runtime folder again.
    for _ in $(seq 30); do
      [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -rf "$SOUND_SERVER_DIR"
  fi
  unset SOUND_SERVER_DIR BREVANTO_PULSE_SINK BREVANTO_PULSE_SOURCE
}

# For a test script with a daemon of its own: skips the test (exit 77)
# where pulseaudio is missing, which CI does not allow; then clears what
# would send Brevanto elsewhere and points it at the null sink and its
# monitor.
use_private_sound_server() {
  if ! command -v pulseaudio >/dev/null; then
    [ "${CI:-}" = true ] && { echo "CI needs pulseaudio (scripts/setup.sh --test)"; exit 1; }
    echo "no pulseaudio: skipped"
    exit 77
  fi
  unset BREVANTO_AUDIO BREVANTO_VIRTUAL
  export PULSE_SINK=bench PULSE_SOURCE=bench.monitor
}

# For a real-loop test: the private daemon (its null sink made with the
# given arguments, if any) and a scratch folder $work, both gone when the
# script exits; skipped as use_private_sound_server says.
start_loop_test() {
  use_private_sound_server
  work=$(mktemp -d)
  trap 'stop_sound_server; rm -rf "$work"' EXIT
  start_sound_server "$@" || exit 1
}

# For a measuring script run from the top of the tree: installs what the
# tests use, builds the given targets in $build, starts the private daemon
# and makes a scratch folder $work, both gone when the script exits.
start_loop_bench() {
  bash scripts/setup.sh --test
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target "$@"
  start_sound_server
  work=$(mktemp -d)
  trap 'stop_sound_server; rm -rf "$work"' EXIT
}
