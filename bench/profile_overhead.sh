#!/usr/bin/env bash
# The cost of the profiler: each ZAL benchmark with option P against the
# same run without it, in processor time (user + system, best of RUNS runs,
# default 3; wall time on a shared machine says more about the neighbours),
# and the ratio. A profiled run always compiles from source, so the plain
# run does too (RC): a run from a compiled file builds its bodies lazily and
# times differently.
# Usage: bench/profile_overhead.sh [path/to/zal]
set -u
cd "$(dirname "$0")"
zal="$(realpath "${1:-../build/zal}")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 make_lines.py
ZAL="$zal" ROOT="$tmp/" RUNS="${RUNS:-3}" python3 - <<'PY'
import glob, os, subprocess

zal, runs = os.environ["ZAL"], int(os.environ["RUNS"])
env = dict(os.environ, ZAL_HEADLESS="1", ZAL_ROOT=os.environ["ROOT"])


def cpu_seconds(command_line):
    best = None
    for _ in range(runs):
        p = subprocess.Popen([zal, command_line], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        if status != 0:
            return None
        t = usage.ru_utime + usage.ru_stime
        best = t if best is None else min(best, t)
    return best


print("%-10s %9s %9s %7s" % ("bench", "plain", "profiled", "ratio"))
for path in sorted(glob.glob("zal/*.zal")):
    plain, profiled = cpu_seconds(path + "|ND|RC"), cpu_seconds(path + "|ND|P")
    ratio = "%.2f" % (profiled / plain) if plain and profiled else "-"
    fmt = lambda t: "%.3f" % t if t is not None else "-"
    print("%-10s %9s %9s %7s" % (os.path.basename(path)[:-4], fmt(plain), fmt(profiled), ratio))
PY
