#!/usr/bin/env bash
# The effects targets: particles, the layered map's render pass, route
# search (effects_bench) and sound mixing (sound_bench), in processor time.
# Usage: bench/effects/run.sh [build dir]
set -eu
build="$(realpath "${1:-$(dirname "$0")/../../build}")"
ninja -C "$build" effects_bench sound_bench > /dev/null
"$build/effects_bench"
"$build/sound_bench"
