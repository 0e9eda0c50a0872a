#!/usr/bin/env bash
# Runs each benchmark in ZAL, Lua 5.4 and Python 3 and prints the times and
# the ratios ZAL/Lua and ZAL/Python. Usage: bench/run.sh [path/to/zal]
set -u
cd "$(dirname "$0")"
zal="${1:-../build/zal}"
now() { date +%s.%N; }
timed() {  # prints seconds taken by the command, or "-" when it failed
    local t0 t1
    t0=$(now)
    if "$@" >/dev/null 2>&1; then t1=$(now); echo "$t1 - $t0" | bc -l; else echo "-"; fi
}
ratio() { if [ "$1" = "-" ] || [ "$2" = "-" ]; then echo "-"; else printf '%.2f' "$(echo "$1 / $2" | bc -l)"; fi; }
printf '%-10s %9s %9s %9s %9s %9s\n' bench zal lua python zal/lua zal/py
for f in lua/*.lua; do
    name=$(basename "$f" .lua)
    z=$(ZAL_HEADLESS=1 timed "$zal" "zal/$name.zal|ND")
    l=$(timed lua5.4 "lua/$name.lua")
    p=$(timed python3 "python/$name.py")
    fmt() { [ "$1" = "-" ] && echo "-" || printf '%.3f' "$1"; }
    printf '%-10s %9s %9s %9s %9s %9s\n' "$name" "$(fmt "$z")" "$(fmt "$l")" "$(fmt "$p")" "$(ratio "$z" "$l")" "$(ratio "$z" "$p")"
done
