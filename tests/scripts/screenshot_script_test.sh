#!/usr/bin/env bash
# scripts/screenshot.sh makes the README's picture of the main window again: from
# the demo recordings it writes, imported in batch mode, a PNG of the window at
# its size in which the overview shows data, with nothing left behind in the
# temporary folder; brellix-screenshot makes the same picture run bare, without a
# display. It runs from a copy of the scripts whose set-up and build only
# note that they ran; its build/bin is the one under test.
#   screenshot_script_test.sh SOURCE_ROOT BIN_FOLDER
set -euo pipefail
root="$1"
bin="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/build" "$work/tmp" "$work/here" "$work/home"
cp "$root/scripts/screenshot.sh" "$root/scripts/checkout_path.sh" "$tree/scripts/"
for stub in setup build; do
  printf '#!/usr/bin/env bash\necho %s >> %q\n' "$stub" "$work/calls" > "$tree/scripts/$stub.sh"
  chmod +x "$tree/scripts/$stub.sh"
done
ln -s "$bin" "$tree/build/bin"

# A path given counts from where the script was started.
(cd "$work/here" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" TMPDIR="$work/tmp" timeout 300 \
  "$tree/scripts/screenshot.sh" pictures/window.png) > "$work/log" 2>&1 ||
  fail "status $?: $(tail -n 30 "$work/log")"
[ "$(tr '\n' ' ' < "$work/calls")" = "setup build " ] || fail "set-up and build: $(cat "$work/calls")"
picture="$work/here/pictures/window.png"
[ -f "$picture" ] || fail "no picture: $(cat "$work/log")"
# The PNG's header: its signature, and width and height in the IHDR chunk.
[ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "not a PNG"
size="$(od -An -tu1 -j16 -N8 "$picture" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')"
[ "$size" = 1100x740 ] || fail "picture of $size"
# The demo recordings and the home folders of the run are gone (Qt's runtime
# folder is Qt's).
left="$(ls -A "$work/tmp" | grep -v '^runtime-' || true)"
[ -z "$left" ] || fail "left behind: $left"
# brellix-screenshot run bare, with no display and no platform named, takes Qt's
# offscreen platform by itself and makes the same picture.
mkdir "$work/bare"
data_file="$(HOME="$work/home" TMPDIR="$work/bare" "$bin/brellix-import" | sed -n 's/^Analysis data file: //p')"
[ -f "$data_file" ] || fail "bare: no demo data file"
(cd "$work/here" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" TMPDIR="$work/bare" \
  timeout 300 "$bin/brellix-screenshot" "$data_file" bare.png) > "$work/bare.log" 2>&1 ||
  fail "bare: status $?: $(cat "$work/bare.log")"
cmp -s "$picture" "$work/here/bare.png" || fail "bare: not the script's picture"
echo "screenshot script: $(stat -c %s "$picture") bytes"
