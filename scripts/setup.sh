#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent; run as root on Debian 12 (it runs apt-get update itself).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev qt6-serialport-dev
  libfftw3-dev libsndfile1-dev portaudio19-dev libcurl4-openssl-dev
  libfreetype-dev libpng-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-roboto-unhinted fonts-dejavu-core
  libgl1-mesa-dev libegl1 libxkbcommon0 xvfb xauth
  ca-certificates python3 iso-codes openssl libssl-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
