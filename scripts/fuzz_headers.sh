#!/usr/bin/env bash
# Builds the recording header fuzzer with clang in ./build-fuzz and runs it.
#   scripts/fuzz_headers.sh [seconds] [extra libFuzzer options...]
# Default 60 s. The corpus grows in build-fuzz/corpus (seeded from our writers);
# crashes land in build-fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}" cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --parallel "${FUZZ_BUILD_JOBS:-4}"
mkdir -p build-fuzz/corpus build-fuzz/artifacts
build-fuzz/recording_fuzz_seeds build-fuzz/seeds
# Local times come from a fixed rule, so runs do not depend on the machine's zone.
export TZ="CET-1CEST,M3.5.0,M10.5.0/3"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
exec build-fuzz/recording_header_fuzzer build-fuzz/corpus build-fuzz/seeds \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$@"
