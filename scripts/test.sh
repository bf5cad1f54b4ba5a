#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit and scene tests
# headless, picture tests on a real OpenGL context without a display.
#   BUILD_DIR=build-asan CMAKE_ARGS=-DHANGETS_SANITIZE=ON scripts/test.sh   (sanitizer run)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/setup.sh
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANGETS_DEV_BUILD=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

export SDL_AUDIODRIVER=dummy
# Without a display the picture tests draw through EGL on Mesa's software renderer.
if [ -z "${DISPLAY:-}" ]; then export SDL_VIDEODRIVER=offscreen; fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
