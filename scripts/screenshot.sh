#!/usr/bin/env bash
# Writes the screenshot the AppStream metainfo shows (docs/screenshot.png): level 1 in a
# real 1280x720 window while the player drags to aim. Without a display it draws through
# SDL's offscreen driver.
#   scripts/screenshot.sh [OUT.png]       GAME=path/to/hangets picks the program (build/hangets)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)   # no cd: the game runs in the caller's folder
GAME=${GAME:-$ROOT/build/hangets}
OUT=${1:-$ROOT/docs/screenshot.png}
[ -x "$GAME" ] || { echo "screenshot: build the game first ($GAME not found)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy
if [ -z "${DISPLAY:-}" ]; then export SDL_VIDEODRIVER=offscreen; fi
# The finger goes down and pulls back: the aiming arrow shows, no shot is fired yet.
printf '40 down 700 300\n50 move 800 360\n70 move 900 430\n' > "$tmp/aim.txt"
"$GAME" --level 1 --seed 1 --size 1280x720 --frames 100 --data-dir "$tmp/data" \
  --script "$tmp/aim.txt" --screenshot "$OUT" 2> "$tmp/log" || { cat "$tmp/log" >&2; exit 1; }
if grep -q "cannot find" "$tmp/log"; then
  echo "screenshot: the game lacks some of its files:" >&2
  cat "$tmp/log" >&2
  exit 1
fi
echo "screenshot: $OUT ($(stat -c %s "$OUT") bytes)"
