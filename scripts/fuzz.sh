#!/usr/bin/env bash
# Builds the fuzz targets with clang in ./build-fuzz and runs one of them.
#   scripts/fuzz.sh TARGET [seconds] [extra libFuzzer options...]
# TARGET: headers (recording headers and the RXW block reader), samples (sample
# readers on fuzzed recordings), json (the JSON reader, in memory against streamed),
# data_files (.brx and legacy CSV loaders, sidecars), station_list (the MWLIST
# station list), logbook (the logbook reader), preferences (the preferences text
# and its Python-literal reader), batch_task (a batch task with stored import
# settings), locations (the receiving-location store), update_reply (the update
# check's reply). Default 60 s. Each target's corpus grows in
# build-fuzz/corpus/TARGET, seeded from generated inputs; crashes land in
# build-fuzz/artifacts/TARGET. Several targets may run at the same time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checkout_path.sh
refuse_unbuildable_checkout
target="${1:?usage: scripts/fuzz.sh headers|samples|json|data_files|station_list|logbook|preferences|batch_task|locations|update_reply [seconds] [libFuzzer options...]}"
seconds="${2:-60}"
shift $(( $# < 2 ? $# : 2 ))
case "$target" in
  headers)    program=recording_header_fuzzer; seeds=headers; max_len=8192 ;;
  samples)    program=sample_reader_fuzzer; seeds=sample_reader; max_len=8192 ;;
  json)       program=json_reader_fuzzer; seeds=json; max_len=16384 ;;
  data_files) program=data_file_fuzzer; seeds=data_file; max_len=16384 ;;
  station_list) program=station_list_fuzzer; seeds=station_list; max_len=20000 ;;
  logbook)    program=logbook_reader_fuzzer; seeds=logbook; max_len=16384 ;;
  preferences) program=preferences_fuzzer; seeds=preferences; max_len=16384 ;;
  batch_task) program=batch_task_fuzzer; seeds=batch_task; max_len=4096 ;;
  locations)  program=location_store_fuzzer; seeds=locations; max_len=16384 ;;
  update_reply) program=update_reply_fuzzer; seeds=update_reply; max_len=4096 ;;
  *) echo "unknown fuzz target $target" >&2; exit 2 ;;
esac
# One configure and build at a time when several targets start together.
mkdir -p build-fuzz
exec 9>build-fuzz/.lock
flock 9
source scripts/cmake_generator.sh
cmake_generator_args build-fuzz
CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}" cmake -S fuzz -B build-fuzz ${generator_args[@]+"${generator_args[@]}"} \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --parallel "${FUZZ_BUILD_JOBS:-4}" >/dev/null
build-fuzz/recording_fuzz_seeds build-fuzz/seeds/headers
build-fuzz/reader_fuzz_seeds build-fuzz/seeds tests/data
flock -u 9
mkdir -p "build-fuzz/corpus/$target" "build-fuzz/artifacts/$target"
# Local times come from a fixed rule, so runs do not depend on the machine's zone.
export TZ="CET-1CEST,M3.5.0,M10.5.0/3"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
exec "build-fuzz/$program" "build-fuzz/corpus/$target" "build-fuzz/seeds/$seeds" \
  -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="build-fuzz/artifacts/$target/" -print_final_stats=1 "$@"
