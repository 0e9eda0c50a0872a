#!/usr/bin/env bash
# Runs each benchmark in ZAL, Lua 5.4 and Python 3 and prints the best time
# of RUNS runs (default 5), the ratios ZAL/Lua and ZAL/Python, and the peak
# resident size (MB) of each with the ZAL/Python memory ratio.
# Usage: bench/run.sh [path/to/zal]
set -u
cd "$(dirname "$0")"
zal="${1:-../build/zal}"
now() { date +%s.%N; }
runs="${RUNS:-5}"
# Runs a command $runs times; prints the best seconds and the largest peak
# resident size in MB, or "- -" when a run failed.
timed() {
    local out t0 t1 t m best="-" peak=0
    out=$(mktemp)
    for _ in $(seq "$runs"); do
        t0=$(now)
        /usr/bin/time -f '%M' -o "$out" "$@" >/dev/null 2>&1 || { echo "- -"; rm -f "$out"; return; }
        t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        m=$(tail -1 "$out")
        if [ "$best" = "-" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    rm -f "$out"
    echo "$best $((peak / 1024))"
}
ratio() { if [ "$1" = "-" ] || [ "$2" = "-" ]; then echo "-"; else printf '%.2f' "$(echo "$1 / $2" | bc -l)"; fi; }
fmt() { [ "$1" = "-" ] && echo "-" || printf '%.3f' "$1"; }
# The line-reading benchmark reads a 50 MB text file made here.
python3 make_lines.py
printf '%-10s %7s %7s %7s %7s %7s  %6s %6s %6s %7s\n' bench zal lua python zal/lua zal/py zalMB luaMB pyMB zal/py
declare -A zal_time
for f in lua/*.lua; do
    name=$(basename "$f" .lua)
    read -r z zm < <(ZAL_HEADLESS=1 timed "$zal" "zal/$name.zal|ND")
    read -r l lm < <(timed lua5.4 "lua/$name.lua")
    read -r p pm < <(timed python3 "python/$name.py")
    zal_time[$name]=$z
    printf '%-10s %7s %7s %7s %7s %7s  %6s %6s %6s %7s\n' "$name" "$(fmt "$z")" "$(fmt "$l")" "$(fmt "$p")" \
        "$(ratio "$z" "$l")" "$(ratio "$z" "$p")" "$zm" "$lm" "$pm" "$(ratio "$zm" "$pm")"
done
# A method call on an object against a plain call with the same arguments.
if [ -n "${zal_time[methods]:-}" ] && [ -n "${zal_time[calls]:-}" ]; then
    echo "zal methods/calls: $(ratio "${zal_time[methods]}" "${zal_time[calls]}")"
fi
# Load times of a 20,000-line program, when the benchmark program is built
# beside the runtime (ninja -C build load_bench).
load_bench="$(dirname "$zal")/load_bench"
if [ -x "$load_bench" ]; then echo; "$load_bench"; fi
