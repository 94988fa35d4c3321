#!/usr/bin/env bash
# Makes the README's picture of the main window with the program itself: writes
# the demo recording set, imports it in batch mode as scripts/run.sh does, opens
# the data file in the main window on Qt's offscreen platform and writes a grab of
# the window (build/bin/brellix-screenshot). The demo folder is removed after.
# Nothing of the user's home folder is read or written.
#
#   ./scripts/screenshot.sh [OUT.png]      (default docs/main-window.png)
set -euo pipefail
# A path given counts from where the script was started; the default lies in
# the checkout.
out="${1:+$(realpath -m "$1")}"
cd "$(dirname "$0")/.."
out="${out:-$PWD/docs/main-window.png}"
source scripts/checkout_path.sh
refuse_unbuildable_checkout

./scripts/setup.sh
./scripts/build.sh brellix brellix-import brellix-screenshot
export QT_QPA_PLATFORM=offscreen

# A home folder of the run's own: the import settings kept in the user's
# preferences do not change the picture, and nothing of the user's is written.
home="$(mktemp -d)"
log="$home/batch.log"
demo=
trap 'rm -rf "$home" ${demo:+"$demo"}' EXIT
export HOME="$home"
demo="$(realpath -s "$(./build/bin/brellix-import --write-demo | tail -n 1)")"
./build/bin/brellix "-import=f10k,path=$demo" > "$log" ||
  { cat "$log" >&2; echo "The demo set was not imported (see the log above)." >&2; exit 1; }
data_file="$(sed -n 's/^.* UTC:   Analysis file \(.*\) generation successful\.$/\1/p' "$log" | head -n 1)"
[ -n "$data_file" ] || { cat "$log" >&2; echo "No analysis data file was written." >&2; exit 1; }

mkdir -p "$(dirname "$out")"
./build/bin/brellix-screenshot "$data_file" "$out"
