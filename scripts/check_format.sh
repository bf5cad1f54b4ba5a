#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (.clang-format).
#   scripts/check_format.sh          check every tracked .cpp and .h
#   scripts/check_format.sh --fix    format them in place
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang-format
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/hangets-format.$$; then
    grep -m 20 'warning:' /tmp/hangets-format.$$ || true
    rm -f /tmp/hangets-format.$$
    echo "format: files differ from .clang-format; run scripts/check_format.sh --fix" >&2
    exit 1
fi
rm -f /tmp/hangets-format.$$
echo "format: ${#files[@]} files follow .clang-format"
