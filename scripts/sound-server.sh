# Starts and stops a private PulseAudio daemon with a null sink "bench", for
# the tests that play and capture through ALSA's "pulse" device. Sourced.

start_sound_server() {
  SOUND_SERVER_DIR=$(mktemp -d /tmp/brevanto-pulse.XXXXXX)
  chmod 700 "$SOUND_SERVER_DIR"
  export XDG_RUNTIME_DIR="$SOUND_SERVER_DIR"
  export PULSE_RUNTIME_PATH="$SOUND_SERVER_DIR/pulse"
  unset PULSE_SERVER
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
    --load="module-null-sink sink_name=bench" \
    --load=module-native-protocol-unix \
    --log-target=file:"$SOUND_SERVER_DIR/pulse.log" 2>/dev/null || {
      echo "sound server: pulseaudio did not start" >&2; return 1; }
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  export BREVANTO_PULSE_SINK=bench
  export BREVANTO_PULSE_SOURCE=bench.monitor
}

stop_sound_server() {
  if [ -n "${SOUND_SERVER_DIR:-}" ]; then
    pulseaudio --kill 2>/dev/null || true
    rm -rf "$SOUND_SERVER_DIR"
  fi
}
