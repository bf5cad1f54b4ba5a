#!/usr/bin/env bash
# The browser test (CI runs it from .ci/run): builds the page with scripts/web.sh (the
# libraries come from its cache), the native game for the comparison runs, installs
# Debian's chromium when missing, and drives the page and the level editor in headless Chromium. Pictures,
# measurements and compared states go to build-web/test-output/.
set -euo pipefail
cd "$(dirname "$0")/../.."
NATIVE_BUILD=${BUILD_DIR:-build}
OUT=${WEB_TEST_OUTPUT:-$PWD/build-web/test-output}

if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "web test: installing chromium"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends chromium >/dev/null
fi

PAGE=$(bash scripts/web.sh | tail -1)

bash scripts/setup.sh >/dev/null
if [ ! -f "$NATIVE_BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$NATIVE_BUILD" -j"${JOBS:-6}" --target hangets >/dev/null

rm -rf "$OUT"
status=0
timeout 900 node tests/web/browser_test.mjs --page "$PAGE" --native "$NATIVE_BUILD/hangets" --out "$OUT" || status=$?
timeout 600 node tests/web/editor_test.mjs --page "$PAGE" --native "$NATIVE_BUILD/hangets" --out "$OUT" || status=$?
exit $status
