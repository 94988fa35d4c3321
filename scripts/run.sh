#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: brellix imports recordings
# unattended in batch mode (a generated demo recording set when no path is given),
# then this script says where the analysis data file and the report image are and,
# with a display, opens the first data file in the main window.
#
#   ./scripts/run.sh [--method CODE] [PATH...]    one import task per PATH
set -euo pipefail

method=f10k
paths=()
# An option without its value (the last argument, or an empty one) is said at
# once, naming what is missing.
need_value() {
  [ $# -ge 2 ] && [ -n "$2" ] && return
  echo "The option $1 needs a value: the import method, such as $1 f10k" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --method|-m) need_value "$@"; method="$2"; shift 2 ;;
    *)
      # A mistyped path is said at once, before any set-up or build; a relative
      # one counts from where the script was started.
      [ -e "$1" ] || { echo "No such folder or recording: $1" >&2; exit 1; }
      path="$(realpath "$1")"
      # An import task splits at every comma, so its path can hold none.
      case "$path" in
        *,*) echo "A path with a comma cannot be given to an import task: $path" >&2; exit 1 ;;
      esac
      paths+=("$path"); shift ;;
  esac
done
# So is a temporary folder with a comma where the demo recordings would go.
if [ ${#paths[@]} -eq 0 ]; then
  case "${TMPDIR:-}" in
    *,*) echo "A path with a comma cannot be given to an import task: $TMPDIR (TMPDIR, for the demo recordings)" >&2
         exit 1 ;;
  esac
fi
cd "$(dirname "$0")/.."
# A checkout path that no build can work under is said before anything is done.
source scripts/checkout_path.sh
refuse_unbuildable_checkout

./scripts/setup.sh
# Only what the main job runs: the program (with its resources) and the writer of
# the demo recordings. The tests and benchmarks are built by scripts/test.sh.
./scripts/build.sh brellix brellix-import
if [ ${#paths[@]} -eq 0 ]; then
  # The demo set: two parts of 90 s of medium wave with carriers at known levels.
  paths=("$(realpath -s "$(./build/bin/brellix-import --write-demo | tail -n 1)")")
fi

tasks=()
for path in "${paths[@]}"; do
  tasks+=("-import=${method},path=${path}")
done

# Without a display the batch window runs on Qt's offscreen platform.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
# The main window stays until the user closes it, so it opens only on a real
# display and never in CI.
show_window=0
if [ "${QT_QPA_PLATFORM:-}" != offscreen ] && [ -z "${CI:-}" ]; then
  show_window=1
fi

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Batch mode's exit status tells whether every task completed. A Ctrl-C at the
# terminal reaches the whole pipeline: tee lets it pass and keeps copying, so the
# program's own close (the tasks it did not run, its exit status) is still shown
# and the program is not ended by a broken pipe halfway through it.
status=0
./build/bin/brellix "${tasks[@]}" | (trap '' INT; exec tee "$log") || status=$?

found=0
first_data_file=
while IFS= read -r data_file; do
  found=1
  [ -n "$first_data_file" ] || first_data_file="$data_file"
  echo
  echo "Analysis data file: $data_file"
  shopt -s nullglob
  images=("${data_file%.*}"_*.png)
  shopt -u nullglob
  if [ ${#images[@]} -gt 0 ]; then
    for image in "${images[@]}"; do echo "Report image:       $image"; done
  else
    echo "Report image:       none written"
  fi
done < <(sed -n 's/^.* UTC:   Analysis file \(.*\) generation successful\.$/\1/p' "$log")
[ "$found" -eq 1 ] || { echo "No analysis data file was written (see the log above)." >&2; exit 1; }
[ "$status" -eq 0 ] || { echo "Not every task completed (exit status $status, see the log above)." >&2; exit "$status"; }

# The command that opens the data file, from wherever the script was started.
open_command() {
  printf '    %q %q\n' "$PWD/build/bin/brellix" "$first_data_file"
}

echo
if [ "$show_window" -eq 1 ]; then
  echo "Opening $first_data_file in the main window (close the window to end)."
  # A display that cannot be reached is said by the window itself.
  ./build/bin/brellix "$first_data_file" || {
    status=$?
    echo "To look at it in the main window, run on a desktop"
    open_command
    exit "$status"
  }
else
  echo "No display here: to look at it in the main window, run on a desktop"
  open_command
fi
