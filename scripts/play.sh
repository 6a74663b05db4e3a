#!/usr/bin/env bash
# Builds the game in release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
# With no options: the offline 2v2 table, continuing the stored match if
# there is one (the app has no home screen yet).
if [ $# -eq 0 ]; then set -- --offline kavro --resume; fi
exec ./build/release/app/app "$@"
