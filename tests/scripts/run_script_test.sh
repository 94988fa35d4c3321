#!/usr/bin/env bash
# A checkout at a path with blanks, brackets, dollar signs and non-ASCII letters
# builds, with Make under an apostrophe and a question mark and with Ninja
# without them, and scripts/run.sh works from such a path as a user meets it
# where no display exists (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) or the
# one named cannot be reached. A checkout at a path that no build can work under
# is refused by every script that sets up or builds, before it writes anything.
# The build: the real scripts/build.sh configures the whole project in a copy of
# the tree at each such path (every folder's sources are found by globs) and builds
# what takes the path into commands: the copied resources and the language table,
# libraries of brellix_module, and a test program with the test data folder in a
# string literal and its tests registered with CTest. A second build finds
# nothing to do, a changed header builds again just what includes it, and the
# tests that read data through that literal pass. The
# copies stay in BUILD_FOLDER with their builds (their sources copied anew with
# their times on each run), so that only a first run builds them all.
# The run script: a mistyped path, or one with a comma, is said before any set-up
# or build, a folder without recordings ends at once with the log of the real
# program, and the closing hint opens the data file from wherever the script was
# started. It runs from a second copy whose set-up and build only note that they
# ran; its build/bin is the one under test.
#   run_script_test.sh SOURCE_ROOT BIN_FOLDER BUILD_FOLDER
set -euo pipefail
root="$1"
bin="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# Make's path (an apostrophe, a question mark) and Ninja's (a $ in every form
# but those refused below, a trailing one too).
odd_name="my clone's [x] \$(é)?"
ninja_name="my clone [x] \$x\$\$ \$(é)\$(1) é\$"
mkdir -p "$work/home" "$work/here/empty"

# The checkout at BUILD_FOLDER/odd-path-checkout/NAME builds with the generator
# whose file names BUILD_FILE.
check_checkout_builds() {
  local name="$1" build_file="$2" checkout="$3/odd-path-checkout/$1" entry resource built first_test what
  what="build under $(printf %q "$name")"
  mkdir -p "$checkout"
  for entry in CMakeLists.txt cmake resources src tests tools bench scripts; do
    rm -rf "${checkout:?}/$entry"
    cp -R --preserve=timestamps "$root/$entry" "$checkout/"
  done
  # From another folder, as a user may start it.
  local targets=(brellix_resources brellix_language_table test_signal)
  (cd "$work/here" && "$checkout/scripts/build.sh" "${targets[@]}") > "$work/build.log" 2>&1 ||
    fail "$what: $(tail -n 30 "$work/build.log")"
  [ -f "$checkout/build/$build_file" ] || fail "$what: no $build_file"
  for resource in "$root"/resources/*; do
    entry="${resource##*/}"
    [ "$entry" = CMakeLists.txt ] && continue
    cmp -s "$resource" "$checkout/build/bin/resources/$entry" || fail "$what: resource $entry not copied"
  done
  [ -s "$checkout/build/bin/resources/ISO-639-2_utf-8.txt" ] || fail "$what: no language table"
  # Every header the compiler names is followed: nothing is built again.
  (cd "$work/here" && "$checkout/scripts/build.sh" "${targets[@]}") > "$work/build.log" 2>&1 ||
    fail "second $what: $(tail -n 30 "$work/build.log")"
  ! grep -qE "Building|Generating|Linking" "$work/build.log" || fail "second $what built again: $(cat "$work/build.log")"
  # A changed header builds again its two sources in these targets, and no other.
  touch "$checkout/src/signal/spectrum.h"
  (cd "$work/here" && "$checkout/scripts/build.sh" "${targets[@]}") > "$work/build.log" 2>&1 ||
    fail "$what after a changed header: $(tail -n 30 "$work/build.log")"
  built="$(sed -n 's|.*Building CXX object .*/\([^/]*\)\.o$|\1|p' "$work/build.log" | sort | tr '\n' ' ')"
  [ "$built" = "spectrum.cpp window_spectrum_test.cpp " ] || fail "$what, changed header: built $built"
  # Its tests against the reference vectors read them from the tree.
  env -u BRELLIX_TEST_DATA "$checkout/build/bin/test_signal" --gtest_filter='*Reference*' > "$work/test_signal.log" 2>&1 ||
    fail "$what, test program: $(tail -n 30 "$work/test_signal.log")"
  grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.$' "$work/test_signal.log" || fail "$what, test program: no reference test ran"
  first_test="$("$checkout/build/bin/test_signal" --gtest_list_tests | awk 'NR == 1 { suite = $1 } NR == 2 { print suite $1; exit }')"
  ctest --test-dir "$checkout/build" -N > "$work/listed"
  grep -qF ": $first_test" "$work/listed" || fail "$what, tests not registered: $first_test"
}
check_checkout_builds "$odd_name" Makefile "$3"
check_checkout_builds "$ninja_name" build.ninja "$3"

tree="$work/$odd_name"
mkdir -p "$tree/scripts" "$tree/build"
cp "$root/scripts/run.sh" "$root/scripts/checkout_path.sh" "$tree/scripts/"
# The run script, with set-up and build that only note that they ran.
for stub in setup build; do
  printf '#!/usr/bin/env bash\necho %s >> %q\n' "$stub" "$work/calls" > "$tree/scripts/$stub.sh"
  chmod +x "$tree/scripts/$stub.sh"
done
ln -s "$bin" "$tree/build/bin"

# Only what a shell on a server has, and the variables of `extra`; a hang is
# killed and fails the status check. A sanitizer build's settings (its
# suppressions among them) stay with the program.
extra=()
sanitizer=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS ALSA_CONFIG_PATH; do
  [ -n "${!name:-}" ] && sanitizer+=("$name=${!name}")
done
run() {
  status=0
  rm -f "$work/calls"
  (cd "$work/here" && env -i PATH="$PATH" HOME="$work/home" ${sanitizer[@]+"${sanitizer[@]}"} ${extra[@]+"${extra[@]}"} timeout -s KILL 30 bash "$tree/scripts/run.sh" "$@") \
    > "$work/out" 2> "$work/err" || status=$?
}

run /nonexistent/path
[ "$status" -eq 1 ] || fail "missing path: status $status"
[ "$(cat "$work/err")" = "No such folder or recording: /nonexistent/path" ] || fail "missing path: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "missing path printed: $(cat "$work/out")"
[ ! -e "$work/calls" ] || fail "missing path: set-up or build ran"

# An import task splits at every comma, so such a path is refused at once.
mkdir "$work/here/night,2"
run "night,2"
[ "$status" -eq 1 ] || fail "comma: status $status"
[ "$(cat "$work/err")" = "A path with a comma cannot be given to an import task: $(realpath "$work/here/night,2")" ] ||
  fail "comma: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "comma printed: $(cat "$work/out")"
[ ! -e "$work/calls" ] || fail "comma: set-up or build ran"

# Under a checkout path that CMake or both generators cannot work under, every
# script that sets up or builds says so at once, naming the sign, and writes
# nothing, beside the checkout least of all (CMake made a folder there under a ;).
refused="$work/refused"
mkdir -p "$refused/bin"
for tool in cmake ctest; do
  printf '#!/usr/bin/env bash\necho %s >> %q\n' "$tool" "$work/calls" > "$refused/bin/$tool"
  chmod +x "$refused/bin/$tool"
done
# Each folder's sign, its name, and the path as the one line shows it.
signs=(";" "|" "\"" "\\" "#" $'\t' $'\n' '${' '$(HOME)' '$()')
names=("a semicolon (;)" "a vertical bar (|)" "a double quote (\")" "a backslash (\\)"
       "a number sign (#)" "a tab" "a line break" 'a dollar sign before a brace (${)'
       'a dollar sign before a name in parentheses ($(HOME))' 'a dollar sign before a name in parentheses ($())')
shown=(";" "|" "\"" "\\\\" "#" '\t' '\n' '${' '$(HOME)' '$()')
for i in "${!signs[@]}"; do
  odd="$refused/semi${signs[i]}x"
  mkdir -p "$odd/scripts"
  cp "$root"/scripts/{run,test,build,sanitize,fuzz,bench_import_speed,checkout_path,cmake_generator}.sh "$odd/scripts/"
  printf '#!/usr/bin/env bash\necho setup >> %q\n' "$work/calls" > "$odd/scripts/setup.sh"
  chmod +x "$odd/scripts/"*.sh
  before="$(cd "$refused" && find . | sort)"
  for script in run.sh test.sh build.sh "sanitize.sh asan" "fuzz.sh headers" bench_import_speed.sh; do
    what="$script under $(printf %q "$odd")"
    status=0
    rm -f "$work/calls"
    read -ra command <<< "$script"
    (cd "$work/here" && env -i PATH="$refused/bin:$PATH" HOME="$work/home" timeout -s KILL 30 bash "$odd/scripts/${command[0]}" "${command[@]:1}") \
      > "$work/out" 2> "$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "$what: status $status; $(cat "$work/out" "$work/err")"
    [ "$(cat "$work/err")" = "A checkout at a path with ${names[i]} cannot be built; move it to a path without one: $refused/semi${shown[i]}x" ] ||
      fail "$what: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what printed: $(cat "$work/out")"
    [ ! -e "$work/calls" ] || fail "$what: ran $(cat "$work/calls")"
    [ "$(cd "$refused" && find . | sort)" = "$before" ] || fail "$what: wrote $(cd "$refused" && find . | sort)"
  done
done

# A relative path counts from where the script was started.
run empty
[ "$status" -eq 1 ] || fail "empty folder: status $status; $(cat "$work/out" "$work/err")"
grep -qF "UTC:     path=$(realpath "$work/here/empty")" "$work/out" || fail "empty folder: task path: $(cat "$work/out")"
grep -q "Could not find files that match the search criteria" "$work/out" || fail "empty folder: $(cat "$work/out")"
grep -q "UTC: Shutting down in 60 seconds.$" "$work/out" || fail "empty folder: $(cat "$work/out")"
grep -qx "No analysis data file was written (see the log above)." "$work/err" || fail "empty folder: $(cat "$work/err")"
[ "$(cat "$work/calls")" = $'setup\nbuild' ] || fail "empty folder: calls $(cat "$work/calls")"
# The hint's command works from another folder: the program found by its
# absolute path, the data file's absolute path, each quoted for the shell.
check_hint() {
  local what="$1" command data_file
  command="$(tail -n 1 "$work/out")"
  data_file="$(sed -n 's/^Analysis data file: //p' "$work/out" | head -n 1)"
  eval "set -- $command"
  [ $# -eq 2 ] && [ "$1" = "$tree/build/bin/brellix" ] && [ "$2" = "$data_file" ] && [ -f "$2" ] ||
    fail "$what: hint $command"
  hint_status=0
  (cd / && env -i PATH="$PATH" HOME="$work/home" ${sanitizer[@]+"${sanitizer[@]}"} bash -c "$command") > /dev/null 2> "$work/hint_err" || hint_status=$?
  [ "$hint_status" -eq 1 ] && grep -q "^Brellix: the main window needs a display, and none is set" "$work/hint_err" ||
    fail "$what: the hint's command did not start the program: $hint_status $(cat "$work/hint_err")"
}

# The demo set, written to a temporary folder with a blank.
mkdir "$work/tmp dir"
extra=(TMPDIR="$work/tmp dir")
run
[ "$status" -eq 0 ] || fail "demo: status $status; $(cat "$work/out" "$work/err")"
[ "$(tail -n 2 "$work/out" | head -n 1)" = "No display here: to look at it in the main window, run on a desktop" ] ||
  fail "demo: $(cat "$work/out")"
check_hint demo

# A named display that cannot be reached: the batch runs unseen, the window says
# so in one line and ends with status 1, and the hint follows.
extra=(TMPDIR="$work/tmp dir" WAYLAND_DISPLAY="$work/no-compositor")
run
[ "$status" -eq 1 ] || fail "unreachable display: status $status; $(cat "$work/out" "$work/err")"
grep -qxF "Brellix: the main window needs a display, and the one set (WAYLAND_DISPLAY=$work/no-compositor) cannot be reached; import tasks run without one (see --help)." "$work/err" ||
  fail "unreachable display: $(cat "$work/err")"
[ "$(tail -n 2 "$work/out" | head -n 1)" = "To look at it in the main window, run on a desktop" ] ||
  fail "unreachable display: $(cat "$work/out")"
check_hint "unreachable display"
echo "odd paths: the checkouts build, once, with Make and with Ninja; unbuildable checkout paths refused first; run script: paths checked first, no wait without a display, a hint that works from anywhere"
