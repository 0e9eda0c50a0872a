#!/usr/bin/env bash
# The sprite scene three ways: ZAL's frame loop on the virtual display,
# the plain SDL2 program and LOVE 11 (both in a virtual X server), then
# ZAL's CPU time a frame and a collision step.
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

# On a shared machine the frame rates above follow the load. With a script
# the loop runs on the virtual clock instead (every frame and step is done,
# none waits), so the process's CPU time over the frames is the cost of the
# work alone, set-up included.
script=$(mktemp)
trap 'rm -f "$script"' EXIT
printf 'wait 100000\n' > "$script"
cpu_run() {   # program: prints its CPU time per counted frame or step
    local out
    out=$( { TIMEFORMAT='%3U %3S'; time ZAL_SCRIPT="$script" ZAL_HEADLESS=1 ZAL_SCREEN=640x480 "$build/zal" "$1" 2>/dev/null; } 2>&1 )
    awk -v name="$1" '
        /^\[Message\] counted:/ { count = $3; unit = $4 }
        NF == 2 && $1 ~ /^[0-9.]+$/ { cpu = ($1 + $2) * 1000 }
        END { if (count > 0) printf "zal CPU (%s): %.2f ms a %s, %d %s in %.1f s\n", name, cpu / count, substr(unit, 1, length(unit) - 1), count, unit, cpu / 1000 }' <<< "$out"
}
cpu_run sprites.zal
cpu_run collisions.zal
