#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: once on
# the release build, once on a build with the address and undefined-
# behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export ZAL_HEADLESS=1
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
BUILD_TYPE=Debug BUILD_DIR=build-asan CMAKE_EXTRA=-DZAL_SANITIZE=ON bash scripts/build.sh
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
