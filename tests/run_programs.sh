#!/usr/bin/env bash
# Runs every tests/programs/NAME.zal and compares its standard output with
# NAME.out, once with the optimizer and once without (option NO). Standard
# error may hold only the error lines for editors (their text is checked by
# tests/error_lines.sh).
# NAME.args, when present, holds further options ("W|X").
# NAME.script, when present, drives the program's windows (ZAL_SCRIPT); each
# golden picture NAME.SHOT.png must equal the SHOT.png its snapshot step
# writes, byte for byte.
#
# Output is made independent of the machine and the run:
# - each program is copied into a fresh work folder that is also the root
#   folder, and run from there by its relative name ("NAME.zal|RC..."), so
#   file names in compile errors read "name.zal", not a temporary path;
# - the node address that ends a runtime error's "Char/Line/Offset: c, l,
#   0x%08x" line depends on where the program image was placed: it is
#   written as 0xXXXXXXXX in both the actual and the expected output
#   before they are compared.
set -u
zal="$(realpath "$1")"
dir="$2"
pass=0
fail=0
shopt -s nullglob
work=$(mktemp -d)
errors=$(mktemp)
trap 'rm -rf "$work" "$errors"' EXIT

mask() { sed -E 's/^(Char\/Line\/Offset: -?[0-9]+, -?[0-9]+, )0x[0-9a-fA-F]{8}$/\10xXXXXXXXX/'; }

for src in "$dir"/*.zal; do
    name=$(basename "$src" .zal)
    expected="$dir/$name.out"
    [ -f "$expected" ] || continue
    args=""
    [ -f "$dir/$name.args" ] && args="|$(tr -d '\n' < "$dir/$name.args")"
    for opt in "" "|NO"; do
        rm -rf "${work:?}"/*
        cp "$src" "$work/$name.zal"
        script=""
        [ -f "$dir/$name.script" ] && script="$(realpath "$dir/$name.script")"
        for from in "|RC" ""; do
            [ -z "$from" ] && [ ! -f "$work/$name.zac" ] && continue
            want="$expected"
            [ -z "$from" ] && [ -f "$dir/$name.zac.out" ] && want="$dir/$name.zac.out"
            rm -f "$work"/*.png
            actual=$(cd "$work" && ZAL_ROOT="$work/" ZAL_HEADLESS=1 ZAL_SCRIPT="$script" "$zal" "$name.zal$from$args$opt" 2>"$errors" | mask)
            # Standard error may hold error lines for editors and nothing else
            # (a sanitizer report, say).
            stray=$(grep -Ev '^.+: (error|warning): ' "$errors")
            pictures_ok=1
            for golden in "$dir/$name".*.png; do
                shot="${golden#"$dir/$name."}"
                if ! cmp -s "$golden" "$work/$shot"; then
                    pictures_ok=0
                    echo "picture $shot differs from $(basename "$golden")"
                fi
            done
            if [ "$actual" == "$(mask < "$want")" ] && [ -z "$stray" ] && [ $pictures_ok -eq 1 ]; then
                pass=$((pass + 1))
            else
                fail=$((fail + 1))
                echo "FAIL: $name${opt:+ ($opt)}${from:- (compiled file)}"
                diff <(printf '%s\n' "$actual") <(mask < "$want") | head -20
                [ -n "$stray" ] && printf 'standard error:\n%s\n' "$stray" | head -20
            fi
        done
    done
done
echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
