#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Run as root on Debian 12. Only when a package is missing does it run apt
# (apt-get update and install); on a machine that has them all it touches
# neither the network nor the apt lock.
#
#   scripts/setup.sh               install what is missing
#   scripts/setup.sh --dry-run     only list what is missing (nothing installed)
#   scripts/setup.sh --benchmarks  also what the benchmarks need (scripts/test.sh,
#                                  which builds them)
set -euo pipefail

dry_run=0
benchmarks=0
for argument in "$@"; do
  case "$argument" in
    --dry-run) dry_run=1 ;;
    --benchmarks) benchmarks=1 ;;
    *) echo "usage: scripts/setup.sh [--dry-run] [--benchmarks]" >&2; exit 2 ;;
  esac
done

# Real package names: dpkg reports each of them installed. The fonts are those
# the program draws with, and beside them two that many Debian desktops carry
# (ghostscript recommends the Droid fallback, which recommends Noto Mono): so the
# tests meet fallback fonts as a user's machine has them, whose letters have
# other widths and heights than the program's.
packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  libfftw3-dev libsndfile1-dev portaudio19-dev libcurl4-openssl-dev
  libfreetype-dev libpng-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-roboto-unhinted fonts-dejavu-core fonts-noto-mono fonts-droid-fallback
  libgl1-mesa-dev libegl1 libxkbcommon0 xvfb xauth
  ca-certificates python3 iso-codes openssl libssl-dev
)
# What only the benchmarks use: bench_playback_start plays through PortAudio and
# ALSA's pulse plugin to a PulseAudio server of its own and to a PipeWire of its
# own (with WirePlumber and pipewire-pulse, on a session bus of its own), records
# what the server puts out with parec, and plays plain clients beside the
# program (pacat, aplay). Not pipewire-alsa: Debian 12 does not install it
# beside pulseaudio (it would remove pulseaudio).
# No test needs them.
benchmark_packages=(
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
  pipewire wireplumber pipewire-pulse dbus-daemon
)
[ "$benchmarks" -eq 1 ] && packages+=("${benchmark_packages[@]}")

# Every installed package, and every name an installed package provides (so a
# name that is only provided, such as a virtual -dev name, counts as present).
declare -A present=()
while IFS='|' read -r status name provides; do
  [[ "$status" == ii* ]] || continue
  present["$name"]=1
  IFS=',' read -ra provided <<< "$provides"
  for item in "${provided[@]}"; do
    item="${item# }"
    item="${item%% *}"
    [ -n "$item" ] && present["$item"]=1
  done
done < <(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  [ -n "${present[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  [ "$dry_run" -eq 1 ] && echo "All packages are installed."
  exit 0
fi
if [ "$dry_run" -eq 1 ]; then
  printf 'missing: %s\n' "${missing[@]}"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
