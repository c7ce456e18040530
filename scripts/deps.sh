#!/usr/bin/env bash
# Installs the Debian packages that the build, the programs and the tests need.
set -euo pipefail
packages=(
  build-essential cmake git pkg-config
  qt6-base-dev qt6-tools-dev libqt6uitools6 qt6-multimedia-dev libqcustomplot-dev
  libgl-dev libxkbcommon-dev
  googletest libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool openbox wmctrl fonts-dejavu-core
  poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y "${missing[@]}"
