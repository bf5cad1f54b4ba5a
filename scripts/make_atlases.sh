#!/usr/bin/env bash
# Packs the pictures that are drawn side by side into atlases (assets/atlases/*.png) and
# writes assets/atlases/index.txt, which the texture cache reads. Run after the pictures
# change (scripts/make_assets.sh does); the outputs are committed like the other assets.
# Pictures drawn repeated (ground, brick wall, rope) stay alone: an atlas cannot repeat.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target atlas_pack -j6 >/dev/null
pack="$BUILD_DIR/tools/atlas_pack"
mkdir -p assets/atlases
index=assets/atlases/index.txt
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo "# made by scripts/make_atlases.sh: picture x y w h inside the atlas above it"
  (cd assets && ls elements/hangedmen/*.png) | xargs "$pack" assets atlases/men.png
  "$pack" assets atlases/elements.png elements/arrow_pack_bg.png elements/auto_arrow.png elements/bullet.png \
    elements/cannon.png elements/hangetsBottom.png elements/hangetsTop.png elements/mast_body.png \
    elements/top_mast_mount.png elements/wooden_crate.png a_1.png a_2.png a_3.png explode4.png \
    shot_anim/1.png shot_anim/2.png shot_anim/3.png shot_anim/4.png shot_anim/5.png
  "$pack" assets atlases/gui.png gui/button.png gui/button_orange.png gui/icons_96.png pixel.png
  "$pack" assets atlases/sky.png bg/sun.png bg/cloud1.png bg/cloud2.png
} >"$tmp"
chmod 644 "$tmp"
mv "$tmp" "$index"
trap - EXIT
