#!/usr/bin/env bash
# Writes docs/contact_sheet.png (every picture of assets/, the icon grid, font samples) and
# docs/sounds.md (every sound with its duration). Run after changing anything in assets/.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1

"$PY" tools/assets/contact_sheet.py docs/contact_sheet.png
echo "contact_sheet: docs/contact_sheet.png ($(stat -c %s docs/contact_sheet.png) bytes)"

{
  echo "# Sounds"
  echo
  echo "Made by \`tools/assets/make_sounds.py\` (run \`scripts/make_assets.sh\`). Durations are those of the"
  echo "mp3 files as \`soxi -D\` reports them (the encoder adds a few ms of padding)."
  echo
  echo "| File | Duration (s) | Size (KB) | How it is made |"
  echo "|---|---:|---:|---|"
  "$PY" tools/assets/make_sounds.py --describe | while IFS=$'\t' read -r name what; do
    f="assets/sounds/$name.mp3"
    if [ ! -f "$f" ]; then
      echo "contact_sheet: $f is missing" >&2
      exit 1
    fi
    printf '| `sounds/%s.mp3` | %.2f | %d | %s |\n' "$name" "$(soxi -D "$f")" $(( ($(stat -c %s "$f") + 512) / 1024 )) "$what"
  done
} > docs/sounds.md
echo "contact_sheet: docs/sounds.md"
