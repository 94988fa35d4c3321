#!/usr/bin/env bash
# scripts/setup.sh runs apt only for packages that are missing: with fakes of
# dpkg-query and apt-get first on the PATH, a set-up machine gets no apt call at
# all, and a missing package is the only one installed.
#   setup_script_test.sh SOURCE_ROOT
set -euo pipefail
root="$1"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT

# The script's own package list, each reported installed except those in $fake/absent.
sed -n '/^packages=(/,/^)/p' "$root/scripts/setup.sh" | sed '1d;$d' | tr -s ' ' '\n' | sed '/^$/d' > "$fake/listed"
cat > "$fake/dpkg-query" <<FAKE
#!/usr/bin/env bash
while read -r name; do
  grep -qx "\$name" "$fake/absent" 2>/dev/null && continue
  echo "ii |\$name|"
done < "$fake/listed"
echo "ii |provider-of-other|other-name (= 1), second-name"
FAKE
cat > "$fake/apt-get" <<FAKE
#!/usr/bin/env bash
echo "apt-get \$*" >> "$fake/apt.log"
FAKE
chmod +x "$fake/dpkg-query" "$fake/apt-get"
export PATH="$fake:$PATH"
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(wc -l < "$fake/listed")" -gt 20 ] || fail "the package list was not found"
out="$("$root/scripts/setup.sh" --dry-run)"
[ "$out" = "All packages are installed." ] || fail "dry run on a set-up machine: $out"
"$root/scripts/setup.sh"
"$root/scripts/setup.sh"
[ ! -e "$fake/apt.log" ] || fail "apt ran on a set-up machine: $(cat "$fake/apt.log")"

echo xauth > "$fake/absent"
out="$("$root/scripts/setup.sh" --dry-run)"
[ "$out" = "missing: xauth" ] || fail "dry run with one package missing: $out"
[ ! -e "$fake/apt.log" ] || fail "apt ran in a dry run"
"$root/scripts/setup.sh"
expected=$'apt-get update\napt-get install -y --no-install-recommends xauth'
[ "$(cat "$fake/apt.log")" = "$expected" ] || fail "apt calls: $(cat "$fake/apt.log")"
# The benchmarks' packages only when asked for (the fake knows none of them).
sed -n '/^benchmark_packages=(/,/^)/p' "$root/scripts/setup.sh" | sed '1d;$d' | tr -s ' ' '\n' | sed '/^$/d' > "$fake/benchmarks"
grep -qx pulseaudio "$fake/benchmarks" && grep -qx pipewire "$fake/benchmarks" || fail "the benchmarks' package list was not found"
rm -f "$fake/apt.log" "$fake/absent"
out="$("$root/scripts/setup.sh" --dry-run)"
[ "$out" = "All packages are installed." ] || fail "dry run without --benchmarks: $out"
out="$("$root/scripts/setup.sh" --benchmarks --dry-run)"
[ "$out" = "$(sed 's/^/missing: /' "$fake/benchmarks")" ] || fail "dry run with --benchmarks: $out"
"$root/scripts/setup.sh" --benchmarks
expected="apt-get update"$'\n'"apt-get install -y --no-install-recommends $(paste -sd' ' "$fake/benchmarks")"
[ "$(cat "$fake/apt.log")" = "$expected" ] || fail "apt calls with --benchmarks: $(cat "$fake/apt.log")"
echo "setup script: apt only for what is missing"
