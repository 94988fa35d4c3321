#!/usr/bin/env bash
# Configures ./build and builds the given targets, or everything (program,
# native library, tests, benchmarks) when none is given, with all cores
# (BRELLIX_BUILD_JOBS sets another number).
#   scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checkout_path.sh
refuse_unbuildable_checkout
jobs="${BRELLIX_BUILD_JOBS:-$(nproc)}"
source scripts/cmake_generator.sh
cmake_generator_args build
cmake -S . -B build ${generator_args[@]+"${generator_args[@]}"} -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build --parallel "$jobs" --target "$@"
else
  cmake --build build --parallel "$jobs"
fi
