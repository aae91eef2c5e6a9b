#!/usr/bin/env bash
# Installs what Pellam needs on Debian 12 (only what is missing) and builds it into build/.
# Usage: scripts/setup.sh [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libxml2-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  clang libclang-rt-14-dev clang-format
  ffmpeg mplayer cdrdao genisoimage libcdio-utils bchunk libxml2-utils python3 time
  mjpegtools dvdauthor dvd+rw-tools lsdvd udftools qt6-svg-dev xvfb xauth desktop-file-utils
  xdotool openbox x11-utils appstream lintian eject dbus-daemon
  mencoder gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  qt6-l10n-tools qt6-translations-l10n locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales the translation tests start the programs under.
for loc in de_DE fr_FR; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
  fi
done

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so that a clone elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAM_WERROR=ON "$@"
fi
cmake --build build -j2
