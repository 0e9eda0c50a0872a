#!/usr/bin/env bash
# Runs every examples/NAME.zal that has a NAME.script headless and checks
# that each picture its snapshot steps write equals the one of that name
# in docs/ (the README shows them), and that an example with NAME.out
# prints exactly that. With --update the pictures in docs/
# are replaced instead.
set -u
zal="$(realpath "$1")"
root="$(cd "$(dirname "$0")/.." && pwd)"
update="${2:-}"
fail=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in "$root"/examples/*.script; do
    name=$(basename "$script" .script)
    rm -rf "${work:?}"/*
    cp "$root/examples/$name.zal" "$work/"
    cp "$root/fonts/Vgarom.fnt" "$work/"
    (cd "$work" && ZAL_ROOT="$work/" ZAL_HEADLESS=1 ZAL_SCRIPT="$script" "$zal" "$name.zal" > "$work/output.txt" 2>&1)
    # An example with NAME.out must also print exactly that.
    if [ -f "$root/examples/$name.out" ] && [ "$update" != "--update" ] && ! cmp -s "$work/output.txt" "$root/examples/$name.out"; then
        echo "FAIL: $name: output differs from examples/$name.out"
        fail=1
    fi
    for shot in $(awk '$1 == "snapshot" { print $2 }' "$script"); do
        if [ "$update" == "--update" ]; then
            cp "$work/$shot" "$root/docs/$shot"
        elif ! cmp -s "$work/$shot" "$root/docs/$shot"; then
            echo "FAIL: $name: $shot differs from docs/$shot"
            fail=1
        fi
    done
done
[ $fail -eq 0 ] && echo "example pictures match"
[ $fail -eq 0 ]
