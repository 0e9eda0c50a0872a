#!/usr/bin/env bash
# The automation benchmarks: Invoke of a two-integer method on the test
# server, and a 100,000-row recordset walk through the database objects.
# Usage: bench/com_run.sh [path/to/zal]
set -u
cd "$(dirname "$0")"
zal="$(realpath "${1:-../build/zal}")"
for f in com/*.zal; do
    ZAL_HEADLESS=1 "$zal" "$f|ND"
done
