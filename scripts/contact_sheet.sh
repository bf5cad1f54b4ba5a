#!/usr/bin/env bash
# Writes docs/contact_sheet.png (every picture of assets/, the icon grid, font samples) and
# docs/sounds.md (every sound with its duration, loudness and peak). Run after changing anything
# in assets/.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1

"$PY" tools/assets/contact_sheet.py docs/contact_sheet.png
echo "contact_sheet: docs/contact_sheet.png ($(stat -c %s docs/contact_sheet.png) bytes)"

{
  echo "# Sounds"
  echo
  echo "Made by \`tools/assets/make_sounds.py\` (run \`scripts/make_assets.sh\`). Durations are those a"
  echo "gapless decoder plays (the encoder's delay and padding taken off); loudness is integrated"
  echo "loudness after ITU-R BS.1770 (one channel), peaks are true peaks (\`tools/assets/loudness.py\`)."
  echo "Effects are levelled at -16 LUFS, the music at -20 LUFS, every true peak at -1 dBTP or below; a"
  echo "sound whose peaks would have to be turned down by more than 6 dB stays quieter."
  echo
  echo "| File | Duration (s) | Size (KB) | Loudness (LUFS) | True peak (dBTP) | How it is made |"
  echo "|---|---:|---:|---:|---:|---|"
  "$PY" tools/assets/make_sounds.py --describe | while IFS=$'\t' read -r name what; do
    f="assets/sounds/$name.mp3"
    if [ ! -f "$f" ]; then
      echo "contact_sheet: $f is missing" >&2
      exit 1
    fi
    IFS=$'\t' read -r _ lufs peak seconds < <("$PY" tools/assets/loudness.py --tsv "$f")
    printf '| `sounds/%s.mp3` | %s | %d | %s | %s | %s |\n' "$name" "$seconds" $(( ($(stat -c %s "$f") + 512) / 1024 )) \
      "$lufs" "$peak" "$what"
  done
} > docs/sounds.md
echo "contact_sheet: docs/sounds.md"
