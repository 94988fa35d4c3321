#!/usr/bin/env bash
# Builds tls_release_race.cpp with ThreadSanitizer and runs it twice: without
# the suppressions (the sanitizer reports a race in glibc's release of a joined
# thread's thread-local storage, though the program shares nothing between its
# threads) and with tsan.supp (no report).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O1 -g -fsanitize=thread -fPIC -shared -DTLS_MODULE "$here/tls_release_race.cpp" -o "$work/libtls_module.so"
c++ -std=c++20 -O1 -g -fsanitize=thread "$here/tls_release_race.cpp" -o "$work/tls_release_race" -ldl
echo "== without suppressions"
TSAN_OPTIONS="halt_on_error=1" "$work/tls_release_race" "$work/libtls_module.so" 2>&1 | grep -E "WARNING|#[0-9] (free|malloc|__GI__dl_deallocate_tls|allocate_dtv_entry|tls_get_addr_tail)|no report" || true
echo "== with tsan.supp"
# The option's value ends at a blank or colon: the copy lies in the work folder.
cp "$here/tsan.supp" "$work/tsan.supp"
TSAN_OPTIONS="halt_on_error=1:suppressions=$work/tsan.supp" "$work/tls_release_race" "$work/libtls_module.so"
