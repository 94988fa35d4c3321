#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: an import of recordings into an
# analysis data file (a generated demo recording set when no path is given).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh -DBRELLIX_BUILD_BENCHMARKS=OFF
./build/bin/brellix-import "$@"
