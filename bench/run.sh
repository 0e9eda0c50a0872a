#!/usr/bin/env bash
# Runs each benchmark in ZAL, Lua 5.4 and Python 3 and prints the best time
# of RUNS runs (default 5) and the ratios ZAL/Lua and ZAL/Python.
# Usage: bench/run.sh [path/to/zal]
set -u
cd "$(dirname "$0")"
zal="${1:-../build/zal}"
now() { date +%s.%N; }
runs="${RUNS:-5}"
timed() {  # prints the best seconds of $runs runs, or "-" when a run failed
    local t0 t1 t best="-"
    for _ in $(seq "$runs"); do
        t0=$(now)
        "$@" >/dev/null 2>&1 || { echo "-"; return; }
        t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ "$best" = "-" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
ratio() { if [ "$1" = "-" ] || [ "$2" = "-" ]; then echo "-"; else printf '%.2f' "$(echo "$1 / $2" | bc -l)"; fi; }
# The line-reading benchmark reads a 50 MB text file made here.
python3 make_lines.py
printf '%-10s %9s %9s %9s %9s %9s\n' bench zal lua python zal/lua zal/py
declare -A zal_time
for f in lua/*.lua; do
    name=$(basename "$f" .lua)
    z=$(ZAL_HEADLESS=1 timed "$zal" "zal/$name.zal|ND")
    l=$(timed lua5.4 "lua/$name.lua")
    p=$(timed python3 "python/$name.py")
    zal_time[$name]=$z
    fmt() { [ "$1" = "-" ] && echo "-" || printf '%.3f' "$1"; }
    printf '%-10s %9s %9s %9s %9s %9s\n' "$name" "$(fmt "$z")" "$(fmt "$l")" "$(fmt "$p")" "$(ratio "$z" "$l")" "$(ratio "$z" "$p")"
done
# A method call on an object against a plain call with the same arguments.
if [ -n "${zal_time[methods]:-}" ] && [ -n "${zal_time[calls]:-}" ]; then
    echo "zal methods/calls: $(ratio "${zal_time[methods]}" "${zal_time[calls]}")"
fi
# Load times of a 20,000-line program, when the benchmark program is built
# beside the runtime (ninja -C build load_bench).
load_bench="$(dirname "$zal")/load_bench"
if [ -x "$load_bench" ]; then echo; "$load_bench"; fi
