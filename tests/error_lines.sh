#!/usr/bin/env bash
# Standard-error lines in the form compilers use (FILE:LINE:COLUMN: KIND:
# MESSAGE) for a compile error in an included file, a warning and a
# runtime error inside a procedure (of the program or of an included file),
# from the source and from the compiled file; and zal --check. The programs are in tests/error_lines.
set -u
zal="$(realpath "$1")"
programs="$(realpath "$2")"
fail=0
pass=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$programs"/. "$work"/

# Runs zal in the work folder: standard error in $err, standard output in $out, status in $rc.
run() {
    out=$(cd "$work" && ZAL_ROOT="$work/" ZAL_HEADLESS=1 "$zal" "$@" 2>"$work/.err")
    rc=$?
    err=$(cat "$work/.err")
}
expect() {  # name, expected standard error, expected status
    if [ "$err" == "$2" ] && [ "$rc" -eq "$3" ]; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        echo "FAIL: $1 (status $rc, expected $3)"
        diff <(printf '%s\n' "$err") <(printf '%s\n' "$2") | head -10
    fi
}
check() {  # name, condition result
    if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL: $1"; fi
}

run "Broken_Include.zal"
expect "compile error in an included file" "Parts/Broken.zal:3:8: error: Expression expected at ';'" 1
[ "$(printf '%s\n' "$out" | head -1)" == "[ERROR] error: (Parts/Broken.zal) [Expression expected at ';' (3,8)]" ]
check "the error box is unchanged" $?

run "Warning.zal|W"
expect "warning" "Warning.zal:3:3: warning: Variable is not defined as local, it might be used as global at 'Z\$'" 0
run "Warning.zal"
expect "no warning without W" "" 0

runtime="Variable NOTHING\$ has not been defined! (in INNER(0,0))"
run "Runtime.zal|RC"
expect "runtime error inside a procedure" "Runtime.zal:4:8: error: $runtime" 1
[ "$(printf '%s\n' "$out" | sed -n 3p)" == "Proc: INNER(0,0)" ]; check "the runtime error box is unchanged" $?
[ "$(printf '%s\n' "$out" | sed -n 2p)" == "File:RUNTIME.ZAL" ]; check "the runtime error box names the program" $?
run "Runtime.zal"
expect "runtime error from the compiled file, named as the user gave it" "Runtime.zal: error: $runtime" 1
run "./Runtime.zac"
expect "the compiled file named directly, path as given" "./Runtime.zac: error: $runtime" 1
run "Runtime_Include.zal|RC"
expect "runtime error in an included file" "Parts/Failing.zal:3:8: error: Variable NOTHING\$ has not been defined! (in FAILING(0,0))" 1
[ "$(printf '%s\n' "$out" | sed -n 2p)" == "File:Failing.zal" ]; check "the runtime error box names the included file" $?
[[ "$(printf '%s\n' "$out" | sed -n 5p)" == "Char/Line/Offset: 8, 3, 0x"* ]]
check "the runtime error box gives the position in the included file" $?
run "Parts/../Runtime.zal|RC"
expect "the path keeps the case and form it was given in" "Parts/../Runtime.zal:4:8: error: $runtime" 1

rm -f "$work"/*.zac
run --check Good.zal
expect "--check of a program that compiles" "" 0
[ -z "$out" ] && [ ! -e "$work/Good.zac" ]; check "--check runs nothing and writes no compiled file" $?
run --check Broken_Include.zal
expect "--check of a program that does not compile" "Parts/Broken.zal:3:8: error: Expression expected at ';'" 1
[ -z "$out" ]; check "--check shows no error box" $?
run --check Warning.zal W
expect "--check with options" "Warning.zal:3:3: warning: Variable is not defined as local, it might be used as global at 'Z\$'" 0
run --check Missing.zal
expect "--check of a missing file" "Missing.zal: error: File not found" 1
run --check
expect "--check without a file" "usage: zal --check PROGRAM [OPTION...]" 1

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
