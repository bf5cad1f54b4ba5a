#!/usr/bin/env bash
# Measures every level with the solver and draws docs/difficulty.png: each level's difficulty
# (the share of a fixed sample of reasonable plays that lose) as bars, its stored plan's
# tolerance (the share of imprecisely fired replays that still win) as dots, by blocks of ten.
# The figures go to docs/difficulty.tsv; docs/difficulty_before.tsv, when present, is drawn
# behind them for comparison. Needs a built solver (scripts/test.sh).
#   scripts/difficulty.sh              measure, then draw
#   scripts/difficulty.sh --draw-only  draw docs/difficulty.tsv as it is
set -euo pipefail
cd "$(dirname "$0")/.."
SOLVER=${SOLVER:-build/tools/level_solver}
if [ "${1:-}" != "--draw-only" ]; then
  [ -x "$SOLVER" ] || { echo "difficulty: build the solver first ($SOLVER not found)" >&2; exit 1; }
  "$SOLVER" --all --check tests/data/plans --tolerance --difficulty --quiet --table docs/difficulty.tsv \
    ${JOBS:+--jobs "$JOBS"} | sed -n '/^| level/,$p' || true
fi
# Debian's python, which the packages below go to (not one of a user's own).
PY=/usr/bin/python3
if ! $PY -c 'import PIL' 2>/dev/null || [ ! -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends python3-pil fonts-dejavu-core
fi
$PY - docs/difficulty.tsv docs/difficulty_before.tsv docs/difficulty.png <<'EOF'
import csv, os, sys
from PIL import Image, ImageDraw, ImageFont

def read(path):
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return {int(r["level"]): r for r in csv.DictReader(f, delimiter="\t")}

now, before, out = read(sys.argv[1]), read(sys.argv[2]), sys.argv[3]
if not now:
    sys.exit("difficulty: no figures in " + sys.argv[1])
W, H, left, right, top, bottom = 1500, 640, 80, 30, 70, 90
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15)
bold = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 18)
img = Image.new("RGB", (W, H), "white")
d = ImageDraw.Draw(img)
pw, ph = W - left - right, H - top - bottom
slot = pw / 30.0
def x(level): return left + (level - 0.5) * slot
def y(share): return top + ph * (1 - share)
for block in range(3):
    if block % 2 == 0:
        d.rectangle([left + block * 10 * slot, top, left + (block + 1) * 10 * slot, top + ph], fill="#f3f3f3")
for p in range(0, 101, 10):
    d.line([left, y(p / 100), left + pw, y(p / 100)], fill="#dddddd")
    d.text((left - 10, y(p / 100)), "%d %%" % p, font=font, fill="black", anchor="rm")
d.line([left, y(0.5), left + pw, y(0.5)], fill="#2a7f2a", width=1)
for level in range(1, 31):
    r, b = now.get(level), before.get(level)
    if b and float(b["difficulty"]) >= 0:
        d.rectangle([x(level) - slot * 0.38, y(float(b["difficulty"])), x(level) + slot * 0.38, y(0)], outline="#9aa7c7", width=2)
    if r and float(r["difficulty"]) >= 0:
        d.rectangle([x(level) - slot * 0.28, y(float(r["difficulty"])), x(level) + slot * 0.28, y(0)], fill="#4060b0")
    if b and float(b["tolerance"]) >= 0:
        t = y(float(b["tolerance"]))
        d.ellipse([x(level) - 5, t - 5, x(level) + 5, t + 5], outline="#e0a070", width=2)
    if r and float(r["tolerance"]) >= 0:
        t = y(float(r["tolerance"]))
        colour = "#c00000" if float(r["tolerance"]) < 0.5 else "#f09020"
        d.ellipse([x(level) - 7, t - 7, x(level) + 7, t + 7], fill=colour)
    label = str(level) + ("" if not r or r["solved"] == "1" else "!")
    d.text((x(level), top + ph + 8), label, font=font, fill="black" if not r or r["solved"] == "1" else "#c00000", anchor="mt")
    if r:
        d.text((x(level), top + ph + 30), "%s/%s" % (r["shots"], r["allowance"]), font=font, fill="#555555", anchor="mt")
d.rectangle([left, top, left + pw, top + ph], outline="black")
d.text((left, 20), "Difficulty per level (bars: reasonable plays that lose) and the stored plan's tolerance (dots: imprecise replays that win)",
       font=bold, fill="black")
legend = "level number (! = plan loses at a seed), plan shots / allowance   red dots: tolerance below the 50 % line"
if before:
    legend += "   outlines and rings: before"
d.text((left, H - 30), legend, font=font, fill="#333333")
img.save(out)
print("difficulty: %s (%d bytes)" % (out, os.path.getsize(out)))
EOF
