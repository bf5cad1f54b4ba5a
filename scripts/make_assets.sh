#!/usr/bin/env bash
# Re-creates everything in assets/ from the generators in tools/assets/, then the review sheet
# docs/contact_sheet.png and docs/sounds.md. Deterministic: a second run changes no file.
# Needs the asset tools (rsvg-convert, sox, lame, espeak-ng, fonttools, PIL, numpy, scipy, the
# source fonts): installed here by scripts/setup.sh --assets when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --assets

PY=/usr/bin/python3   # Debian's python: it has PIL, numpy, scipy and fonttools
export PYTHONDONTWRITEBYTECODE=1
missing=()
for tool in rsvg-convert sox soxi lame espeak-ng pyftsubset "$PY"; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "make_assets: missing ${missing[*]} after scripts/setup.sh --assets" >&2
  exit 1
fi

echo "make_assets: pictures"
"$PY" tools/assets/art.py
echo "make_assets: atlases"
scripts/make_atlases.sh
echo "make_assets: fonts"
"$PY" tools/assets/make_fonts.py
echo "make_assets: sounds"
"$PY" tools/assets/make_sounds.py
scripts/contact_sheet.sh
du -sh assets | sed 's/^/make_assets: assets\/ is /'
