#!/usr/bin/env bash
# Runs every tests/programs/NAME.zal and compares its standard output with
# NAME.out, once with the optimizer and once without (option NO).
# NAME.args, when present, holds further options ("W|X").
set -u
zal="$(realpath "$1")"
dir="$2"
pass=0
fail=0
shopt -s nullglob
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for src in "$dir"/*.zal; do
    name=$(basename "$src" .zal)
    expected="$dir/$name.out"
    [ -f "$expected" ] || continue
    args=""
    [ -f "$dir/$name.args" ] && args="|$(tr -d '\n' < "$dir/$name.args")"
    for opt in "" "|NO"; do
        cp "$src" "$work/$name.zal"
        actual=$(cd "$work" && ZAL_ROOT="$work" ZAL_HEADLESS=1 "$zal" "$work/$name.zal|RC$args$opt" 2>&1)
        if [ "$actual" == "$(cat "$expected")" ]; then
            pass=$((pass + 1))
        else
            fail=$((fail + 1))
            echo "FAIL: $name${opt:+ ($opt)}"
            diff <(printf '%s\n' "$actual") "$expected" | head -20
        fi
    done
done
echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
