# Starts and stops a private PipeWire sound server (pipewire, wireplumber
# and pipewire-pulse) with a null sink "bench" as the default sink and its
# monitor as the default source, for the tests that play and capture
# through ALSA's "pipewire" device. Sourced; needs a session bus (run the
# caller under dbus-run-session). Everything the daemons keep lives in one
# temporary folder, so they never meet a desktop's own sound server.
#
# Debian ships ALSA's pipewire plugin in pipewire-alsa, which conflicts with
# pulseaudio (it makes itself ALSA's default device); scripts/setup.sh keeps
# an unpacked copy instead, and this script points a private ALSA
# configuration at it through ALSA_CONFIG_PATH.

pipewire_alsa_plugin() {
  local installed
  installed="/usr/lib/$(gcc -print-multiarch 2>/dev/null)/alsa-lib/libasound_module_pcm_pipewire.so"
  if [ -f "$installed" ]; then
    echo "$installed"
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/brevanto/pipewire-alsa/usr/lib/$(gcc -print-multiarch)/alsa-lib/libasound_module_pcm_pipewire.so"
  fi
}

start_pipewire_server() {
  local plugin
  plugin=$(pipewire_alsa_plugin)
  if [ ! -f "$plugin" ]; then
    echo "pipewire server: no ALSA pipewire plugin at $plugin (run scripts/setup.sh --test)" >&2
    return 1
  fi
  PIPEWIRE_SERVER_DIR=$(mktemp -d /tmp/brevanto-pipewire.XXXXXX)
  chmod 700 "$PIPEWIRE_SERVER_DIR"
  export XDG_RUNTIME_DIR="$PIPEWIRE_SERVER_DIR"
  export PIPEWIRE_RUNTIME_DIR="$PIPEWIRE_SERVER_DIR"
  export PULSE_RUNTIME_PATH="$PIPEWIRE_SERVER_DIR/pulse"
  export XDG_CONFIG_HOME="$PIPEWIRE_SERVER_DIR/config"
  export XDG_STATE_HOME="$PIPEWIRE_SERVER_DIR/state"
  unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PIPEWIRE_REMOTE
  PIPEWIRE_SERVER_PIDS=()
  local daemon
  for daemon in pipewire wireplumber pipewire-pulse; do
    "$daemon" >"$PIPEWIRE_SERVER_DIR/$daemon.log" 2>&1 &
    PIPEWIRE_SERVER_PIDS+=($!)
    # The session manager and the pulse server both connect to pipewire.
    [ "$daemon" = pipewire ] && sleep 0.5
  done
  local ready=""
  for _ in $(seq 50); do
    if pactl info >/dev/null 2>&1; then ready=1; break; fi
    sleep 0.1
  done
  if [ -z "$ready" ] || ! pactl load-module module-null-sink sink_name=bench >/dev/null; then
    echo "pipewire server: pipewire-pulse does not answer:" >&2
    tail -n 5 "$PIPEWIRE_SERVER_DIR"/*.log >&2 || true
    stop_pipewire_server
    return 1
  fi
  pactl set-default-sink bench
  pactl set-default-source bench.monitor
  {
    echo "pcm_type.pipewire { lib \"$plugin\" }"
    cat "${plugin%/usr/lib/*}/usr/share/alsa/alsa.conf.d/50-pipewire.conf"
  } >"$PIPEWIRE_SERVER_DIR/alsa.conf"
  export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$PIPEWIRE_SERVER_DIR/alsa.conf"
}

stop_pipewire_server() {
  if [ -n "${PIPEWIRE_SERVER_DIR:-}" ] && [ -d "$PIPEWIRE_SERVER_DIR" ]; then
    local pid
    for pid in "${PIPEWIRE_SERVER_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIPEWIRE_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$PIPEWIRE_SERVER_DIR"
  fi
  unset PIPEWIRE_SERVER_DIR PIPEWIRE_SERVER_PIDS ALSA_CONFIG_PATH
}
