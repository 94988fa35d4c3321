#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan; skipped when
# BRELLIX_SKIP_SANITIZERS is set, for quick local runs).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --benchmarks
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if [ -z "${BRELLIX_SKIP_SANITIZERS:-}" ]; then
  ./scripts/sanitize.sh asan
fi
