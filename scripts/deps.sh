#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and only
# those that are missing. Runs as root on a fresh Debian 12 machine (uses sudo otherwise).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  libpagmo-dev libnlopt-cxx-dev
  libopenmpi-dev openmpi-bin
  fonts-liberation2 fontconfig
  xvfb xauth
  clang-format ccache
  libeigen3-dev
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  pybind11-dev python3-dev python3-numpy python3-pytest
  chromium  # the browser test of the report page
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
