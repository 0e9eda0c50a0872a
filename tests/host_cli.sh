#!/usr/bin/env bash
# Checks of the zal command itself: reserved arguments, exit status, and
# that the runtime does not carry the carrier marker.
set -u
zal="$(realpath "$1")"
fail=0
pass=0
check() {  # name, condition result
    if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL: $1"; fi
}

"$zal" --help | grep -q "usage: zal"; check "--help prints usage" $?
[ "$("$zal" --version)" = "zal 1.25" ]; check "--version prints 1.25" $?

list=$("$zal" --list-builtins)
[ "$(printf '%s\n' "$list" | head -1)" = "0 IF ok" ]; check "--list-builtins starts with IF" $?
printf '%s\n' "$list" | grep -Eqv '^[0-9]+ [^ ]+ (ok|missing)$'; [ $? -ne 0 ]; check "--list-builtins line format" $?

# The marker is assembled at run time; the runtime must not contain it.
marker=$(printf '%s' 'ZACD' 'ATASTART')
if grep -q -a -F "$marker" "$zal"; then check "no carrier marker in the runtime" 1; else check "no carrier marker in the runtime" 0; fi

# A missing program named on the command line runs nothing and succeeds.
tmp=$(mktemp -d)
out=$(ZAL_ROOT="$tmp" "$zal" "$tmp/missing.zal" 2>&1); rc=$?
[ $rc -eq 0 ] && [ -z "$out" ]; check "missing program is skipped silently" $?
# No program and no MAIN.ZAL: nothing runs.
out=$(cd "$tmp" && ZAL_ROOT="$tmp" "$zal" 2>&1); rc=$?
[ $rc -eq 0 ] && [ -z "$out" ]; check "no MAIN.ZAL is skipped silently" $?

# Option M writes a carrier: a copy of the runtime with the compiled program
# behind the marker, which runs that program wherever it is started from.
printf 'FUNC TWICE(x$) RETURN x$ * 2; END;\nPROC MAIN\n  showmessage("carried ", TWICE(21));\nEND;\n' > "$tmp/Prog.zal"
(cd "$tmp" && ZAL_ROOT="$tmp/" ZAL_HEADLESS=1 "$zal" "Prog.zal|M" >/dev/null 2>&1)
[ -x "$tmp/Prog.exe" ] && [ ! -f "$tmp/Prog.zac" ]; check "M writes Prog.exe and no compiled file" $?
mkdir "$tmp/elsewhere" && mv "$tmp/Prog.exe" "$tmp/elsewhere/"
out=$(cd "$tmp/elsewhere" && ZAL_HEADLESS=1 ./Prog.exe 2>&1)
[ "$out" = "[Message] carried 42" ]; check "the carrier runs its program" $?
rm -rf "$tmp"

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
