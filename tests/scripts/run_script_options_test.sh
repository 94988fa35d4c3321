#!/usr/bin/env bash
# scripts/run.sh says an option without its value in one line, before any set-up
# or build, and ends with status 2; an option with its value takes it, so the
# argument after it is not read as a path. It runs from a copy whose set-up and
# build only note that they ran.
#   run_script_options_test.sh SOURCE_ROOT
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$work/tree/scripts"
cp "$root/scripts/run.sh" "$root/scripts/checkout_path.sh" "$work/tree/scripts/"
for stub in setup build; do
  printf '#!/usr/bin/env bash\necho %s >> %q\n' "$stub" "$work/calls" > "$work/tree/scripts/$stub.sh"
  chmod +x "$work/tree/scripts/$stub.sh"
done
run() {
  status=0
  rm -f "$work/calls"
  (cd "$work" && env -i PATH="$PATH" HOME="$work" timeout -s KILL 30 bash "$work/tree/scripts/run.sh" "$@") \
    > "$work/out" 2> "$work/err" || status=$?
}

# `option` is the one the line names; the rest are the arguments.
refused() {
  local option="$1" what
  shift
  what="run.sh$(printf ' %q' "$@")"
  run "$@"
  [ "$status" -eq 2 ] || fail "$what: status $status; $(cat "$work/out" "$work/err")"
  [ "$(cat "$work/err")" = "The option $option needs a value: the import method, such as $option f10k" ] ||
    fail "$what: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$what printed: $(cat "$work/out")"
  [ ! -e "$work/calls" ] || fail "$what: set-up or build ran"
}
for option in --method -m; do
  refused "$option" "$option"
  refused "$option" "$option" ""
  refused "$option" "$work" "$option"
done

# The value is taken: the path after it is the one checked.
for option in --method -m; do
  run "$option" f9k /nonexistent/path
  [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "No such folder or recording: /nonexistent/path" ] ||
    fail "$option f9k: status $status; $(cat "$work/err")"
done
echo "run script options: a missing value said first, with status 2; a value given is taken"
