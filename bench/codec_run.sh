#!/usr/bin/env bash
# Compression, crc32 and regular-expression throughput (codec_bench), with
# the same searches in Python 3 beside it and their ratio.
# Usage: bench/codec_run.sh [build-dir] [runs]
set -eu
build="$(cd "${1:-$(dirname "$0")/../build}" && pwd)"
runs="${2:-3}"
cd "$(dirname "$0")"
ninja -C "$build" codec_bench >/dev/null
text="$(mktemp)"
trap 'rm -f "$text"' EXIT
"$build/codec_bench" --write-text "$text"
zal_out="$("$build/codec_bench" "$runs")"
py_out="$(python3 python/regex_search_peer.py "$text" "$runs")"
echo "$zal_out" | grep -v '^search'
printf '%-26s %9s %9s %7s\n' search zal python zal/py
paste <(echo "$zal_out" | grep '^search') <(echo "$py_out") |
    awk -F'\t' '{ split($1, z, " +"); split($2, p, " +"); n = length(z);
                  printf "%-26s %9s %9s %7.2f\n", z[2], z[n-2], p[length(p)-2], z[n-2] / p[length(p)-2] }'
