#!/usr/bin/env bash
# Configures and builds everything (program, native library, tests, benchmarks)
# in ./build with all cores.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build --parallel "$(nproc)"
