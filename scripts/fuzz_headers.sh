#!/usr/bin/env bash
# Fuzzes the recording header parsers: scripts/fuzz_headers.sh [seconds] [libFuzzer options...]
exec "$(dirname "$0")/fuzz.sh" headers "$@"
