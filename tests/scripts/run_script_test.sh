#!/usr/bin/env bash
# scripts/run.sh as a user meets it where no display exists (no DISPLAY,
# WAYLAND_DISPLAY or QT_QPA_PLATFORM): a mistyped path is said before any set-up
# or build, and a folder without recordings ends at once with the log of the
# real program. The script runs from a copy of the tree whose set-up and build
# only note that they ran; its build/bin is the one under test.
#   run_script_test.sh SOURCE_ROOT BIN_FOLDER
set -euo pipefail
root="$1"
bin="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/build" "$work/home" "$work/here/empty"
cp "$root/scripts/run.sh" "$tree/scripts/run.sh"
for stub in setup build; do
  printf '#!/usr/bin/env bash\necho %s >> "%s"\n' "$stub" "$work/calls" > "$tree/scripts/$stub.sh"
  chmod +x "$tree/scripts/$stub.sh"
done
ln -s "$bin" "$tree/build/bin"

# Only what a shell on a server has; a hang is killed and fails the status check.
run() {
  status=0
  (cd "$work/here" && env -i PATH="$PATH" HOME="$work/home" timeout -s KILL 30 bash "$tree/scripts/run.sh" "$@") \
    > "$work/out" 2> "$work/err" || status=$?
}

run /nonexistent/path
[ "$status" -eq 1 ] || fail "missing path: status $status"
[ "$(cat "$work/err")" = "No such folder or recording: /nonexistent/path" ] || fail "missing path: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "missing path printed: $(cat "$work/out")"
[ ! -e "$work/calls" ] || fail "missing path: set-up or build ran"

# A relative path counts from where the script was started.
run empty
[ "$status" -eq 1 ] || fail "empty folder: status $status; $(cat "$work/out" "$work/err")"
grep -qF "UTC:     path=$(realpath "$work/here/empty")" "$work/out" || fail "empty folder: task path: $(cat "$work/out")"
grep -q "Could not find files that match the search criteria" "$work/out" || fail "empty folder: $(cat "$work/out")"
grep -q "UTC: Shutting down in 60 seconds.$" "$work/out" || fail "empty folder: $(cat "$work/out")"
grep -qx "No analysis data file was written (see the log above)." "$work/err" || fail "empty folder: $(cat "$work/err")"
[ "$(cat "$work/calls")" = $'setup\nbuild' ] || fail "empty folder: calls $(cat "$work/calls")"
echo "run script: paths checked first, no wait without a display"
