#!/usr/bin/env bash
# Installs what is needed, builds, and runs a demo program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
./build/zal "${1:-examples/hello.zal}"
