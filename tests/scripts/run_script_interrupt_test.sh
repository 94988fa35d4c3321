#!/usr/bin/env bash
# A Ctrl-C at the terminal while scripts/run.sh runs the batch: the program's
# answer to it (its close, said on its standard output) still reaches the
# terminal, and the script reports the batch's exit status. It runs from a copy
# whose set-up and build do nothing, with a stand-in for the program that answers
# SIGINT as the batch does: a line, then status 1.
#   run_script_interrupt_test.sh SOURCE_ROOT
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$work/tree/scripts" "$work/tree/build/bin" "$work/recordings"
cp "$root/scripts/run.sh" "$root/scripts/checkout_path.sh" "$work/tree/scripts/"
for stub in setup build; do
  printf '#!/usr/bin/env bash\n' > "$work/tree/scripts/$stub.sh"
  chmod +x "$work/tree/scripts/$stub.sh"
done
cat > "$work/tree/build/bin/brellix" <<'PROGRAM'
#!/usr/bin/env bash
trap 'sleep 0.2; echo "Close on termination request (SIGINT)"; exit 1' INT
echo "Starting task #1"
while :; do sleep 0.05; done
PROGRAM
chmod +x "$work/tree/build/bin/brellix"

# Job control gives the run a process group of its own in which SIGINT is not
# ignored, as a terminal's foreground job has it.
set -m
(cd "$work" && exec env -i PATH="$PATH" HOME="$work" QT_QPA_PLATFORM=offscreen \
  bash "$work/tree/scripts/run.sh" "$work/recordings") > "$work/out" 2> "$work/err" &
group=$!
set +m
for _ in $(seq 100); do grep -q "Starting task" "$work/out" 2>/dev/null && break; sleep 0.05; done
grep -q "Starting task" "$work/out" || fail "the batch did not start: $(cat "$work/err")"
kill -INT -- "-$group"
status=0
wait "$group" || status=$?
grep -qx "Close on termination request (SIGINT)" "$work/out" ||
  fail "the program's close did not reach the terminal; it printed: $(cat "$work/out")"
[ "$status" -eq 1 ] || fail "status $status; $(cat "$work/err")"
echo "run script interrupted: the program's close is shown and its status kept"
