#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan; skipped when
# BRELLIX_SKIP_SANITIZERS is set, for quick local runs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checkout_path.sh
refuse_unbuildable_checkout
# The two build folders take about 5 GB together: a run that stops short of disk is
# then plain from the first lines of its log.
echo "test.sh: $(df -Ph . | awk 'NR == 2 { print $4 }') free on the disk of $(pwd)"
./scripts/setup.sh --benchmarks
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if [ -z "${BRELLIX_SKIP_SANITIZERS:-}" ]; then
  ./scripts/sanitize.sh asan
fi
