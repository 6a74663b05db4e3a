#!/usr/bin/env bash
# Builds the game in release and starts it (the home screen; options go to
# the app, e.g. --offline kavro for one table alone).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/app/app "$@"
