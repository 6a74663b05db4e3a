#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those that are missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libgl-dev
  libxcb1-dev xvfb xauth openbox gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-inter fonts-dejavu-core fonts-noto-color-emoji
  clang libclang-rt-14-dev binutils
  g++-mingw-w64-x86-64-posix
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
