#!/usr/bin/env bash
# The sprite scene three ways: ZAL's frame loop on the virtual display,
# the plain SDL2 program and LOVE 11 (both in a virtual X server).
# Usage: bench/sprites/run.sh [build dir]   (needs ninja -C build sprites_sdl_bench)
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../../build}")"
cd "$here"
ZAL_HEADLESS=1 ZAL_SCREEN=640x480 "$build/zal" sprites.zal | sed 's/^\[Message\] //'
if [ -x "$build/sprites_sdl_bench" ]; then
    xvfb-run -a -s "-screen 0 640x480x24" "$build/sprites_sdl_bench"
fi
if command -v love > /dev/null; then
    xvfb-run -a -s "-screen 0 640x480x24" love "$here/love" 2>/dev/null | grep '^love:'
fi
