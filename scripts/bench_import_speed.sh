#!/usr/bin/env bash
# Builds and runs the benchmarks of the import's speed in one go and prints each
# ratio beside its goal at the end:
#   - brellix-import on ten minutes of a 2 MS/s recording, first with no FFT wisdom
#     kept, then again: the share of its wall time spent waiting for FFT plans;
#   - bench_import from a warm page cache (16 workers against one, and the
#     machine's own scaling on the same transforms) and from the disk;
#   - bench_analysis (the per-measurement kernel against the bare transform);
#   - bench_model_brx_load (loading a large analysis data file);
#   - sample_read_bench (large synchronous reads against plain reads).
#
#   scripts/bench_import_speed.sh [--runs N]
#
# Figures depend on what else the machine does: run it while the machine is idle.
# Each benchmark's whole output is kept in build/bench-import-speed/.
set -euo pipefail

cd "$(dirname "$0")/.."
source scripts/checkout_path.sh
refuse_unbuildable_checkout
runs=5
if [[ "${1:-}" == "--runs" && -n "${2:-}" ]]; then runs="$2"; fi

build=build
# run.sh builds the same folder without benchmarks: switch them on again.
source scripts/cmake_generator.sh
cmake_generator_args "$build"
cmake -S . -B "$build" ${generator_args[@]+"${generator_args[@]}"} -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRELLIX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "${BRELLIX_BUILD_JOBS:-$(nproc)}" --target brellix-import bench_import bench_analysis bench_model_brx_load \
  sample_read_bench >/dev/null

out="$build/bench-import-speed"
mkdir -p "$out"
summary=()

# ---- brellix-import: FFT planning in the wall time -------------------------------
# The recordings of bench_import; it makes them when they are missing.
recordings=/tmp/brellix-import-bench
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

clean_recordings() { find "$recordings" -maxdepth 1 -type f ! -name '*.wav' -delete 2>/dev/null || true; }

# "Done in 0.08 s (FFT planning 0.002 s)." -> "0.08 0.002"
cli_import() {
  local log="$1"
  clean_recordings
  local start end
  start=$(date +%s.%N)
  HOME="$home" "$build/bin/brellix-import" "$recordings" >"$log" 2>&1
  end=$(date +%s.%N)
  clean_recordings
  sed -n 's/^Done in \([0-9.]*\) s (FFT planning \([0-9.]*\) s).*/\1 \2/p' "$log" | tr '\n' ' '
  echo "$start $end" | awk '{ printf "%.2f\n", $2 - $1 }'
}

echo "== bench_import (warm page cache)"
"$build/bin/bench_import" --runs "$runs" | tee "$out/import_warm.txt"

echo
echo "== brellix-import: no FFT wisdom kept, then again"
read -r first_wall first_planning first_process <<<"$(cli_import "$out/cli_first.txt")"
echo "first run:  import done in $first_wall s, FFT planning $first_planning s;" \
  "the program ended after $first_process s, once the plans measured meanwhile were kept"
shares=()
for ((i = 0; i < runs; i++)); do
  read -r wall planning _ <<<"$(cli_import "$out/cli_again.txt")"
  echo "next run:   import done in $wall s, FFT planning $planning s"
  shares+=("$(awk -v p="$planning" -v w="$wall" 'BEGIN { printf "%.1f", 100 * p / w }')")
done
sorted=$(printf '%s\n' "${shares[@]}" | sort -g)
summary+=("$(awk -v p="$first_planning" -v w="$first_wall" \
  'BEGIN { printf "CLI import, no wisdom kept: FFT planning %.1f %% of the wall time (%.3f of %.2f s; no wait for a measured plan)", 100 * p / w, p, w }')")
summary+=("CLI import, second run: FFT planning $(head -n 1 <<<"$sorted") % of the wall time at best, \
$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted") % in the median of $runs runs (goal <= 10 %)")

echo
echo "== bench_import (from the disk)"
"$build/bin/bench_import" --runs "$runs" --cold 1 | tee "$out/import_cold.txt"

echo
echo "== bench_analysis"
"$build/bin/bench_analysis" | tee "$out/analysis.txt"

echo
echo "== bench_model_brx_load"
"$build/bin/bench_model_brx_load" | tee "$out/brx_load.txt"

echo
echo "== sample_read_bench"
"$build/bin/sample_read_bench" | tee "$out/sample_read.txt"

echo
echo "== Ratios and goals"
for line in "${summary[@]}"; do echo "$line"; done
grep -h -i "goal" "$out/import_warm.txt" | sed 's/^/warm cache: /'
grep -h -E "^(Control|Job phase scaling)" "$out/import_warm.txt" | sed 's/^/warm cache: /'
grep -h -i "goal" "$out/import_cold.txt" | sed 's/^/from disk: /'
echo "f10k measurement against the bare out-of-place transform (goal: ratio <= 1.5):"
grep -h -E "^ +N |goal met|GOAL NOT MET" "$out/analysis.txt" || true
grep -h -i "goal" "$out/brx_load.txt" "$out/sample_read.txt" || true
