#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need.
#   scripts/setup.sh            build, play, test, install checks and the Debian package
#   scripts/setup.sh --assets   also the tools that re-make assets/ (scripts/make_assets.sh)
# Quick when everything is already there: apt is only asked when a package is missing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config git
  libbox2d-dev libpugixml-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libgl1-mesa-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  # running and picture tests without a display
  libgl1-mesa-dri libegl-mesa0 xvfb xauth
  # the man page, and checking the installed files, the window and the package
  help2man desktop-file-utils appstream dpkg-dev binutils x11-utils lintian
  # the window test: moves and keys from outside, and a window manager that frames the window
  xdotool openbox
)
ASSET_TOOLS=(
  librsvg2-bin sox libsox-fmt-mp3 lame espeak-ng fonttools python3-fonttools python3-pil
  fonts-wqy-microhei fonts-dejavu-core imagemagick python3-numpy python3-scipy
)
# CI fuzzes the readers (scripts/fuzz.sh): clang with libFuzzer's runtime. Elsewhere on request.
if [ -n "${CI:-}" ] || [ -n "${HANGETS_FUZZ:-}" ]; then
  PACKAGES+=(clang libclang-rt-14-dev python3)
fi
if [ "${1:-}" = "--assets" ]; then PACKAGES+=("${ASSET_TOOLS[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
