# shellcheck shell=bash
# Starts and stops a private PostgreSQL server for the results store's tests
# and benchmark: a scratch cluster in a temporary folder, on a free port of
# 127.0.0.1, trusting every connection from there, so it never meets the
# machine's own server or its data. Sourced. PostgreSQL refuses to run as
# root; as root (CI) the cluster runs as Debian's `postgres` user, which
# then owns the folder.

# The newest installed server's programs (Debian keeps them off PATH).
postgres_bin() {
  find /usr/lib/postgresql -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1
}

# For a test script: skips the test (exit 77) where no server is installed,
# which CI does not allow.
use_private_postgres() {
  if [ -z "$(postgres_bin)" ]; then
    [ "${CI:-}" = true ] && { echo "CI needs postgresql (scripts/setup.sh --test)"; exit 1; }
    echo "no PostgreSQL server installed: skipped"
    exit 77
  fi
}

# Runs one of the server's programs as the cluster's owner.
postgres_as_owner() {
  local program="$1"
  shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$(postgres_bin)/$program" "$@"
  else
    "$(postgres_bin)/$program" "$@"
  fi
}

# pg_ctl start|stop for the cluster start_postgres made, waiting until done.
postgres_ctl() {
  postgres_as_owner pg_ctl -D "$POSTGRES_DIR/data" -l "$POSTGRES_DIR/server.log" -w -m fast \
    -o "-c listen_addresses=127.0.0.1 -p $POSTGRES_PORT -c unix_socket_directories='$POSTGRES_DIR' $POSTGRES_OPTIONS" \
    "$1" >/dev/null
}

# Makes and starts the cluster, and exports POSTGRES_URL
# (postgresql://brevanto@127.0.0.1:PORT, a superuser, no database named).
# Arguments are further server settings ("-c fsync=off").
start_postgres() {
  POSTGRES_DIR=$(mktemp -d /tmp/brevanto-postgres.XXXXXX)
  POSTGRES_OPTIONS="$*"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$POSTGRES_DIR"
  POSTGRES_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  if ! postgres_as_owner initdb -D "$POSTGRES_DIR/data" -U brevanto --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync \
      >"$POSTGRES_DIR/initdb.log" 2>&1; then
    echo "postgres: initdb failed:" >&2
    tail -n 20 "$POSTGRES_DIR/initdb.log" >&2
    return 1
  fi
  if ! postgres_ctl start; then
    echo "postgres: the server did not start:" >&2
    tail -n 20 "$POSTGRES_DIR/server.log" >&2
    return 1
  fi
  export POSTGRES_URL="postgresql://brevanto@127.0.0.1:$POSTGRES_PORT"
}

# A database on the private server.
create_postgres_database() {
  postgres_as_owner createdb -h 127.0.0.1 -p "$POSTGRES_PORT" -U brevanto "$1"
}

stop_postgres() {
  if [ -n "${POSTGRES_DIR:-}" ] && [ -d "$POSTGRES_DIR" ]; then
    postgres_ctl stop 2>/dev/null || true
    rm -rf "$POSTGRES_DIR"
  fi
  unset POSTGRES_DIR POSTGRES_PORT POSTGRES_URL
}
