#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export ZAL_HEADLESS=1
ctest --test-dir build --output-on-failure -j "$(nproc)"
