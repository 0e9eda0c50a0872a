#!/usr/bin/env bash
# The cost of the profiler: each ZAL benchmark with option P against the
# same run without it (best of RUNS runs, default 3), and the ratio.
# Usage: bench/profile_overhead.sh [path/to/zal]
set -u
cd "$(dirname "$0")"
zal="$(realpath "${1:-../build/zal}")"
runs="${RUNS:-3}"
now() { date +%s.%N; }
best() {  # best seconds of $runs runs of the program with the given options
    local t0 t1 t b="-"
    for _ in $(seq "$runs"); do
        t0=$(now)
        ZAL_HEADLESS=1 ZAL_ROOT="$tmp/" "$zal" "$1" >/dev/null 2>&1 || { echo "-"; return; }
        t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ "$b" = "-" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 make_lines.py
printf '%-10s %9s %9s %7s\n' bench plain profiled ratio
for f in zal/*.zal; do
    plain=$(best "$f|ND")
    profiled=$(best "$f|ND|P")
    if [ "$plain" = "-" ] || [ "$profiled" = "-" ]; then ratio="-"; else ratio=$(printf '%.2f' "$(echo "$profiled / $plain" | bc -l)"); fi
    printf '%-10s %9.3f %9.3f %7s\n' "$(basename "$f" .zal)" "$plain" "$profiled" "$ratio"
done
