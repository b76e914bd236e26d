#!/usr/bin/env bash
# Installs every Debian package Redline needs to build, test and run. Safe to run again.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-14-dev
  libbullet-dev libsdl2-dev libimgui-dev libstb-dev libglm-dev
  libopenal-dev libopenal1 libsndfile1-dev libsqlite3-dev sqlite3
  nlohmann-json3-dev libcli11-dev libspdlog-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core libgl-dev libegl-dev libgl1-mesa-dri xvfb xauth xdotool python3 locales
  # the package and its tests: menu entry and AppStream validators, dpkg-shlibdeps (and the file
  # command CPack runs before it), man and groff
  desktop-file-utils appstream dpkg-dev file man-db groff-base
  # the telemetry plot (tools/telemetry/) and its test
  python3-matplotlib
  # recorded runs are zstd-compressed
  libzstd-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# A comma-decimal locale, so the tests can check that number texts never follow the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
echo "install-deps: everything is installed"
