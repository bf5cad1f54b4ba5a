#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# (for example: scripts/play.sh --size 1920x1080 --level 2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANGETS_DEV_BUILD=ON >/dev/null
cmake --build build -j"$(nproc)" --target hangets
exec ./build/hangets "$@"
