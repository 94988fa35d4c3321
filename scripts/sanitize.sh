#!/usr/bin/env bash
# Runs the tests under the sanitizers, each kind in a build folder of its own:
#   scripts/sanitize.sh [asan|tsan|all]      (default all)
# asan: AddressSanitizer and UndefinedBehaviorSanitizer (float-cast-overflow
#       too) over the whole suite (build-asan). tsan: ThreadSanitizer
#       (build-tsan) over the programs with threads: platform, signal,
#       analysis, the receiver (radio), the player, and
#       every widget program (app_widgets with the program and its probes,
#       app_program_window, and those of the platform, player, logbook, stations,
#       dialogs, view, carrier views and batch window); Qt's own internals are left
#       out by scripts/sanitizer/tsan.supp. Any report fails the run. Prints how
#       long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checkout_path.sh
refuse_unbuildable_checkout
which="${1:-all}"
jobs="${SANITIZE_JOBS:-$(nproc)}"
source scripts/cmake_generator.sh
export QT_QPA_PLATFORM=offscreen

# The sanitizers' options end a value at a blank or a colon, and ALSA's config
# path splits there too: the settings files are read from a copy in a folder whose
# path holds nothing but letters, digits and / . _ -, wherever the checkout is.
settings="$(mktemp -d)"
case "$settings" in
  *[!A-Za-z0-9/._-]*) rmdir "$settings"; settings="$(mktemp -d -p /tmp)" ;;
esac
trap 'rm -rf "$settings"' EXIT
cp scripts/sanitizer/alsa.conf scripts/sanitizer/lsan.supp scripts/sanitizer/tsan.supp "$settings/"

configure_and_build() {
  local folder="$1" flags="$2"
  shift 2
  # Benchmarks print figures and test nothing: the sanitizer builds leave them out.
  # -O1 -g1 (line tables only) is what the sanitizers' reports need: full debug
  # information nearly doubled the build's time for no better stack trace.
  cmake_generator_args "$folder"
  cmake -S . -B "$folder" ${generator_args[@]+"${generator_args[@]}"} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELLIX_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
    ${CMAKE_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_COMPILER_LAUNCHER} \
    ${CMAKE_COMPILER_LAUNCHER:+-DCMAKE_C_COMPILER_LAUNCHER=$CMAKE_COMPILER_LAUNCHER} >/dev/null
  cmake --build "$folder" --parallel "$jobs" "$@"
}

run_asan() {
  local start=$SECONDS
  # GCC's "undefined" leaves out float-cast-overflow: a real cast to an integer
  # that cannot hold it (1e300 to int64_t) shows only with it named.
  configure_and_build build-asan "-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
  local built=$SECONDS
  # ALSA without its plugin modules (scripts/sanitizer/alsa.conf): those of a sound
  # server leak and are gone before the leak report, which then cannot name them.
  ALSA_CONFIG_PATH="$settings/alsa.conf" \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
  LSAN_OPTIONS="suppressions=$settings/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 1200
  echo "asan+ubsan: build $((built - start)) s, tests $((SECONDS - built)) s"
}

run_tsan() {
  local start=$SECONDS
  configure_and_build build-tsan "-fsanitize=thread -fno-omit-frame-pointer" --target test_platform test_signal test_analysis test_radio test_player \
    test_platform_widgets test_player_widgets test_app_widgets test_app_program_window test_logbook_widgets \
    test_stations_widgets test_dialogs_widgets test_view_widgets test_carrierview_widgets test_batch_widgets
  local built=$SECONDS
  # Only these programs were built; the others register as *_NOT_BUILT. A worker
  # still busy when its owner stops waiting is left to end by itself (by design), so
  # threads alive at exit are not reported. Qt is not built with the sanitizer: the
  # suppressions skip the intercepted calls of Qt's libraries (and of GLib, Qt's
  # event loop) only. ignore_noninstrumented_modules would skip the accesses of
  # those of every library not built with it: libstdc++'s stream and string
  # copies, libsndfile, PortAudio and libcurl on the program's own buffers too.
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:report_thread_leaks=0:suppressions=$settings/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" --timeout 1200 -E '_NOT_BUILT'
  echo "tsan: build $((built - start)) s, tests $((SECONDS - built)) s"
}

case "$which" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: scripts/sanitize.sh [asan|tsan|all]" >&2; exit 2 ;;
esac
