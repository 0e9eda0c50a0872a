#!/usr/bin/env bash
# The cost of one call of a declared native function of 4 arguments
# against one call of an empty ZAL function of 4 parameters: each loop's
# best time of RUNS runs (default 5), less the time of the same loop
# without a call, divided by the 2,000,000 calls. The native function is in
# the test library built beside the runtime.
# Usage: bench/native_calls.sh [path/to/zal]
set -u
cd "$(dirname "$0")"
zal="$(realpath "${1:-../build/zal}")"
runs="${RUNS:-5}"
calls=2000000
now() { date +%s.%N; }
best() {
    local t0 t1 t b="-"
    for _ in $(seq "$runs"); do
        t0=$(now)
        ZAL_HEADLESS=1 "$zal" "native/$1.zal|ND" >/dev/null 2>&1 || { echo "-"; return; }
        t1=$(now)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ "$b" = "-" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}
loop=$(best empty_loop)
zal_call=$(best zal_call)
native_call=$(best native_call)
per_call() { printf '%.1f' "$(echo "($1 - $loop) * 1000000000 / $calls" | bc -l)"; }
printf '%-28s %8s %12s\n' loop seconds "ns per call"
printf '%-28s %8.3f %12s\n' "without a call" "$loop" "-"
printf '%-28s %8.3f %12s\n' "empty ZAL function, 4 args" "$zal_call" "$(per_call "$zal_call")"
printf '%-28s %8.3f %12s\n' "native function, 4 args" "$native_call" "$(per_call "$native_call")"
printf 'native / ZAL call: %.2f (target: at most 3)\n' \
    "$(echo "($native_call - $loop) / ($zal_call - $loop)" | bc -l)"
