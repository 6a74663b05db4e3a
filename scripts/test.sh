#!/usr/bin/env bash
# Builds everything in release and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j"$(nproc)" --timeout 600
