#!/usr/bin/env bash
# Builds the Debian package in a build folder of its own (Release, without
# tests and benchmarks), checks it with lintian, installs it with apt-get and
# tries the installed copy: version, device list, manual, launcher, metainfo
# and bash completion. Runs as root or with sudo, like scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=$repo/build-package

# file: cpack looks for the program with it before computing dependencies.
bash scripts/setup.sh file lintian appstream desktop-file-utils
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Debian's compiler and linker flags with every hardening feature; no debug
# information, as the package is stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBREVANTO_TESTS=OFF -DBREVANTO_BENCHMARKS=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build"
rm -f "$build"/brevanto_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/brevanto_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Depends Recommends

lintian --fail-on error "$deb"

# --reinstall, so a rebuilt package of the same version replaces an installed one.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --reinstall "$deb" >/dev/null

# The installed copy, from outside the source tree.
cd /tmp
[ "$(command -v brevanto)" = /usr/bin/brevanto ]
version=$(brevanto --version)
echo "$version"
[ "$version" = "brevanto $(dpkg-deb --field "$deb" Version | cut -d- -f1)" ]
brevanto devices
# Help looks for the manual in ../share/brevanto from the program's folder.
test -f /usr/share/brevanto/brevanto.html
desktop-file-validate /usr/share/applications/com.mireldon.Brevanto.desktop
# The screenshot's address is not fetched: it is published with the release.
appstreamcli validate --no-net /usr/share/metainfo/com.mireldon.Brevanto.metainfo.xml
bash "$repo/tests/data/completion-test.sh" /usr/share/bash-completion/completions/brevanto brevanto
