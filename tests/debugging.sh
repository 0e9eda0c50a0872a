#!/usr/bin/env bash
# The profiler and memory reports of programs with known counts, and the
# debugger driven through scripted sessions (command line and adapter).
set -u
zal="$(realpath "$1")"
zal_debug="$(realpath "$2")"
here="$(realpath "$3")"
fail=0
pass=0
check() {  # name, condition result
    if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL: $1"; fi
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ZAL_ROOT="$tmp/" ZAL_REGISTRY="$tmp/registry" ZAL_HEADLESS=1

# Profile: one record per statement line, with its count; the optimizer
# moves each point's file and line into the point, NO leaves them pushed.
cp "$here/counts.zal" "$tmp/"
field() {  # line number, column -> that column of the record of that line
    awk -F'\t' -v l="$1" -v c="$2" '$1 == "counts.zal" && $3 == l { print $c }' "$tmp/profile.txt"
}
for options in "P" "P|NO"; do
    rm -f "$tmp/profile.txt" "$tmp/profile.folded"
    (cd "$tmp" && "$zal" "counts.zal|$options|RC" >/dev/null 2>&1)
    [ "$(field 9 4)" = "1,000" ]; check "$options: the loop body is counted 1000 times" $?
    [ "$(field 3 4)" = "2" ]; check "$options: the procedure's statement is counted twice" $?
    [ "$(field 7 4)" = "1" ]; check "$options: a statement run once is counted once" $?
    totals=$(grep -c '^totals' "$tmp/profile.txt")
    [ "$totals" = "1" ]; check "$options: profile.txt ends with one totals line" $?
    awk -F'\t' 'NR > 1 && NF != 7 { bad = 1 } END { exit bad }' "$tmp/profile.txt"; check "$options: profile.txt has seven columns" $?
    grep -Eq '^MAIN;TWICE [0-9]+$' "$tmp/profile.folded"; check "$options: the folded stacks show MAIN;TWICE" $?
    grep -Eq '^MAIN [0-9]+$' "$tmp/profile.folded"; check "$options: the folded stacks show MAIN" $?
done

# Profile points inside recursive number procedures and calls in a loop.
cp "$here/recursive_counts.zal" "$tmp/"
rm -f "$tmp/profile.txt" "$tmp/profile.folded"
(cd "$tmp" && "$zal" "recursive_counts.zal|P|RC" >/dev/null 2>&1)
recursive() { awk -F'\t' -v l="$1" '$1 == "recursive_counts.zal" && $3 == l { print $4 }' "$tmp/profile.txt"; }
[ "$(recursive 4)" = "932" ] && [ "$(recursive 15)" = "100" ]; check "profile points of recursive calls are counted once" $?
grep -Eq '^MAIN;FIB;FIB;FIB [0-9]+$' "$tmp/profile.folded"; check "the folded stacks follow the recursion" $?

# Machine code assembled in an included file is counted under that file's name.
cp -r "$here/machine_code.zal" "$here/Parts" "$tmp/"
(cd "$tmp" && "$zal" "machine_code.zal|P" >/dev/null 2>&1)
[ "$(awk -F'\t' '$1 == "summing.zal" && $3 == 10 { print $4 }' "$tmp/profile.txt")" = "10" ]
check "machine code in an included file is profiled under its name" $?

# Without P nothing is written.
rm -f "$tmp/profile.txt"
(cd "$tmp" && "$zal" "counts.zal" >/dev/null 2>&1)
[ ! -e "$tmp/profile.txt" ]; check "no profile without P" $?

# Memory: a freed block leaves no line, a kept one is listed with its size and line.
cp "$here/blocks.zal" "$tmp/"
(cd "$tmp" && "$zal" "blocks.zal|Y" >/dev/null 2>&1)
grep -Pq '^blocks.zal\t\t5\t0x[0-9a-f]+\t777$' "$tmp/memory.txt"; check "the kept block is listed" $?
! grep -Pq '\t100$' "$tmp/memory.txt"; check "the freed block is not listed" $?
tail -1 "$tmp/memory.txt" | grep -Pq '^totals\t\t\t\t[0-9,]+$'; check "memory.txt ends with the totals" $?

# The command-line debugger: breakpoints, steps, locals, run-to and the stop at an error.
cp "$here/session.zal" "$tmp/"
(cd "$tmp" && "$zal_debug" --zal "$zal" session.zal X < "$here/session.commands" 2>&1) |
    grep -v '^Char/Line/Offset' > "$tmp/session.out"
diff -u "$here/session.expected" "$tmp/session.out"; check "the command-line session transcript" $?

# The adapter: the request sequence an editor sends, and the replies.
python3 "$here/dap_session.py" "$zal_debug" "$zal" "$tmp/session.zal"; check "the debug adapter session" $?

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
