#!/usr/bin/env bash
# Runs the scripted forms test in a real desktop window under a virtual X
# server and checks that its snapshots equal the headless golden pictures.
set -u
zal="$(realpath "$1")"
dir="$(realpath "$2")"
name=forms_events
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir/$name.zal" "$work/"
cd "$work" || exit 1
env -u ZAL_HEADLESS ZAL_ROOT="$work/" ZAL_SCRIPT="$dir/$name.script" \
    xvfb-run -a -s "-screen 0 640x800x24" "$zal" "$name.zal" > actual.out 2>&1
fail=0
if ! diff actual.out "$dir/$name.out" > /dev/null; then
    echo "FAIL: output differs in a real window"
    diff actual.out "$dir/$name.out" | head -20
    fail=1
fi
for golden in "$dir/$name".*.png; do
    shot="${golden#"$dir/$name."}"
    if ! cmp -s "$golden" "$shot"; then
        echo "FAIL: $shot differs from the headless picture"
        fail=1
    fi
done
[ $fail -eq 0 ] && echo "real window matches headless"
[ $fail -eq 0 ]
