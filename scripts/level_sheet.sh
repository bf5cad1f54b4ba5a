#!/usr/bin/env bash
# Writes docs/levels.jpg: the first seconds of every level side by side, for reviewing the
# level layouts at a glance. Needs a built game (scripts/test.sh or scripts/play.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --assets  # ImageMagick for the labels and the montage
GAME=${GAME:-build/hangets}
[ -x "$GAME" ] || { echo "level_sheet: build the game first ($GAME not found)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy
if [ -z "${DISPLAY:-}" ]; then export SDL_VIDEODRIVER=offscreen; fi
for n in $(seq 1 30); do
  "$GAME" --level "$n" --seed 1 --frames 90 --size 640x360 --data-dir "$tmp/data" \
    --screenshot "$tmp/level_$(printf %02d "$n").png" >/dev/null 2>&1
  convert "$tmp/level_$(printf %02d "$n").png" -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    -gravity SouthEast -fill white -stroke black \
    -strokewidth 1 -pointsize 30 -annotate +12+8 "$n" "$tmp/level_$(printf %02d "$n").png"
done
montage "$tmp"/level_*.png -tile 5x6 -geometry 480x270+4+4 -background "#333333" -quality 85 docs/levels.jpg
echo "level_sheet: docs/levels.jpg ($(stat -c %s docs/levels.jpg) bytes)"
