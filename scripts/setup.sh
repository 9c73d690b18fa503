#!/usr/bin/env bash
# Installs every Debian 12 package that building and running Brevanto needs; with
# --test first, also the private sound servers, the PostgreSQL server and the
# tools the tests use; and the packages named as further arguments (what one
# script alone needs).
# Idempotent and quiet: packages already present are left alone, apt-get update runs at most once.
set -euo pipefail

for_tests=false
if [ "${1:-}" = "--test" ]; then
  for_tests=true
  shift
fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev fonts-dejavu-core fonts-dejavu-extra
  libasound2-dev libasound2-plugins
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  nlohmann-json3-dev libsqlite3-dev libpq-dev
  lame locales xdg-utils
  "$@"
)
# A desktop already runs its own sound server; only the tests start private ones.
# clang-format and python3 run the code checks (scripts/check-code.sh); ladspa-sdk
# has the sample-exact delay line the latency loop test puts in the loop; sox reads
# back the recorder's 24-bit, 32-bit and float files as other programs do.
if $for_tests; then
  PACKAGES+=(alsa-utils pulseaudio pipewire wireplumber pipewire-pulse dbus-daemon python3 postgresql clang-format
    ladspa-sdk sox)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ALSA's pipewire plugin, for the PipeWire loop test: Debian's pipewire-alsa
# conflicts with pulseaudio, as it makes itself ALSA's default device, so an
# unpacked copy is kept in the user's cache and used through a private ALSA
# configuration (scripts/pipewire-server.sh).
plugin_dir="${XDG_CACHE_HOME:-$HOME/.cache}/brevanto/pipewire-alsa"
if $for_tests && ! dpkg-query -W -f='${Status}' pipewire-alsa 2>/dev/null | grep -q "ok installed" &&
  ! compgen -G "$plugin_dir/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so" >/dev/null; then
  echo "setup: unpacking ALSA's pipewire plugin into $plugin_dir"
  download=$(mktemp -d)
  (cd "$download" && apt-get download -qq pipewire-alsa 2>/dev/null || { $SUDO apt-get update -qq && apt-get download -qq pipewire-alsa; })
  mkdir -p "$plugin_dir"
  dpkg-deb -x "$download"/pipewire-alsa_*.deb "$plugin_dir"
  rm -rf "$download"
fi

# The CSV writers follow LC_NUMERIC; tests check a decimal-point and a decimal-comma locale.
need_locales=()
for loc in en_US.UTF-8 de_DE.UTF-8; do
  locale -a 2>/dev/null | grep -qi "^${loc%%.*}\.utf-\?8$" || need_locales+=("$loc")
done
if [ "${#need_locales[@]}" -gt 0 ]; then
  for loc in "${need_locales[@]}"; do
    $SUDO sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen >/dev/null
fi
