#!/usr/bin/env bash
# Builds the game for the browser and prints, on its last line, the folder that holds the
# page (index.html and what it loads, and the level editor, editor.html).
#   scripts/web.sh            set up, build the libraries once (cached), build the page
#   scripts/web.sh --serve    the same, then serve the page on 127.0.0.1 (PORT, default 8080)
#   scripts/web.sh --deps     only set up and build the libraries
# The libraries (SDL2, SDL2_image, SDL2_ttf + freetype, SDL2_mixer, box2d, pugixml) are
# built from Debian's sources with Debian's emscripten into
# ${HANGETS_WEB_CACHE:-~/.cache/hangets-web}/<key>, the key made from the source versions,
# the compiler and this recipe, so a second run only rebuilds the game.
# WEB_BUILD_DIR (default build-web) is the game's build folder inside the clone.
set -euo pipefail
{ # read whole before it runs: editing this file meanwhile does not change a running build
cd "$(dirname "$0")/.."
SRC_DIR=$PWD

SERVE=0
DEPS_ONLY=0
for arg in "$@"; do
  case "$arg" in
    --serve) SERVE=1 ;;
    --deps) DEPS_ONLY=1 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$arg' (try --help)" >&2; exit 2 ;;
  esac
done

CACHE_ROOT=${HANGETS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hangets-web}
BUILD_DIR=${WEB_BUILD_DIR:-build-web}
JOBS=${JOBS:-6}
# Debian's emscripten finds its JavaScript modules here.
export NODE_PATH=/usr/share/nodejs
say() { echo "web.sh: $*" >&2; }
STEP="starting"
step() { STEP=$*; say "$*"; }  # the step a failure names
trap 'say "failed (status $?) while $STEP, at line $LINENO: $BASH_COMMAND"' ERR

# --- set up ---------------------------------------------------------------------------
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt_get() { $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@"; }

PACKAGES=(emscripten binaryen cmake ninja-build dpkg-dev python3 gzip nodejs pngquant)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  step "installing ${missing[*]}"
  apt_get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# emscripten's first run sets itself up (configuration, sanity checks) and says so; run it
# once plainly, so that whatever it prints is seen and a failure stops here with its name.
# Its whole output is taken before the first line is picked: cutting the pipe with
# `| head -1` can kill it mid-write (Python's broken pipe), a failure of its own making.
step "checking emscripten (emcc --version)"
if ! EMCC_OUT=$(emcc --version 2>&1); then
  printf '%s\n' "$EMCC_OUT" >&2
  say "emcc does not run (above is what it printed); is Debian's emscripten installed whole? (apt-get install --reinstall emscripten)"
  exit 1
fi
EMCC_VERSION=$(sed -n '/^emcc (/{p;q}' <<<"$EMCC_OUT")
[ -n "$EMCC_VERSION" ] || { printf '%s\n' "$EMCC_OUT" >&2; say "emcc --version printed no version line (above)"; exit 1; }

# Two builds at once (two clones, a person and CI) share the cache: the second waits for
# the first, which would otherwise find its half-built libraries removed under it.
mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/.lock"
if ! flock -n 9; then
  step "waiting for another web.sh using $CACHE_ROOT"
  flock 9
fi

# Debian's sources through an APT configuration of our own (deb-src entries, lists and
# caches in our cache folder): the system's sources stay as they are.
APT_DIR=$CACHE_ROOT/apt
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
cat >"$APT_DIR/apt.conf" <<EOF
Dir::Etc::SourceList "$APT_DIR/sources.list";
Dir::Etc::SourceParts "$APT_DIR/sources.list.d";
Dir::State::Lists "$APT_DIR/lists";
Dir::Cache "$APT_DIR/cache";
APT::Sandbox::User "$(id -un)";  // downloads run as whoever runs this
EOF
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$APT_DIR/sources.list.d/debian.sources"
  : >"$APT_DIR/sources.list"
else
  grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed 's/^deb /deb-src /' >"$APT_DIR/sources.list"
fi
export APT_CONFIG=$APT_DIR/apt.conf
SOURCES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype box2d pugixml)
if ! ls "$APT_DIR"/lists/*Sources* >/dev/null 2>&1; then
  step "fetching Debian's source lists"
  apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
fi
step "reading the source versions"
versions=""
for s in "${SOURCES[@]}"; do
  src=$(apt-cache showsrc --only-source "$s") || { say "apt-cache showsrc $s failed (above)"; exit 1; }
  v=$(sed -n 's/^Version: //p' <<<"$src" | sort -V | tail -1)
  [ -n "$v" ] || { say "no Debian source package '$s' in $APT_DIR/lists"; exit 1; }
  versions+="$s=$v "
done
# The recipe is the part of this file between the two markers below.
RECIPE=$(sed -n '/^# --- libraries: begin/,/^# --- libraries: end/p' "$0")
KEY=$(printf '%s\n%s\n%s\n' "$versions" "$EMCC_VERSION" "$RECIPE" | sha256sum | cut -c1-16)
PREFIX=$CACHE_ROOT/$KEY

# --- libraries: begin ------------------------------------------------------------------
build_libraries() {
  local work=$CACHE_ROOT/work-$KEY
  # Installed in place (the installed CMake files name their folder); SOURCES, written
  # last, marks a finished prefix.
  rm -rf "$work" "$PREFIX"
  mkdir -p "$work" "$PREFIX"
  (cd "$work" && apt-get source -qq "${SOURCES[@]}" >&2)
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib)
  one() {  # one <source folder glob> <cmake options...>
    local dir
    dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -1)
    [ -n "$dir" ] || { say "no unpacked source for $1"; exit 1; }
    shift
    say "building $(basename "$dir")"
    emcmake cmake -S "$dir" -B "$dir/_build" "${common[@]}" "$@" >"$dir/_build.log" 2>&1 &&
      cmake --build "$dir/_build" -j"$JOBS" >>"$dir/_build.log" 2>&1 &&
      cmake --install "$dir/_build" >>"$dir/_build.log" 2>&1 ||
      { tail -40 "$dir/_build.log" >&2; say "building $(basename "$dir") failed, log: $dir/_build.log"; exit 1; }
  }
  one 'libsdl2-2*' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  one 'freetype-*' -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  one 'libsdl2-image-*' -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON \
    $(for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do echo "-DSDL2IMAGE_$f=OFF"; done)
  one 'libsdl2-ttf-*' -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  one 'libsdl2-mixer-*' -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
  one 'box2d-*' -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  one 'pugixml-*' -DPUGIXML_BUILD_TESTS=OFF
  printf '%s\n%s\n' "$versions" "$EMCC_VERSION" >"$PREFIX/SOURCES"
  rm -rf "$work"
}
# --- libraries: end --------------------------------------------------------------------

if [ ! -f "$PREFIX/SOURCES" ]; then
  step "building the libraries into $PREFIX (once; several minutes)"
  start=$SECONDS
  build_libraries
  say "libraries built in $((SECONDS - start)) s"
  # Prefixes of older recipes or sources are not used again.
  find "$CACHE_ROOT" -mindepth 1 -maxdepth 1 -type d -name '????????????????' ! -name "$KEY" -exec rm -rf {} +
fi
flock -u 9  # the game's own build is in this clone's folder
[ "$DEPS_ONLY" = 1 ] && { echo "$PREFIX"; exit 0; }

# --- the game ---------------------------------------------------------------------------
step "building the game into $BUILD_DIR"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$SRC_DIR/$BUILD_DIR ;; esac
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || ! grep -q "^HANGETS_WEB_PREFIX:INTERNAL=$PREFIX\$" "$BUILD_DIR/CMakeCache.txt"; then
  rm -rf "$BUILD_DIR"
  emcmake cmake -S "$SRC_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DHANGETS_WEB_PREFIX:INTERNAL="$PREFIX" >&2
fi
cmake --build "$BUILD_DIR" -j"$JOBS" --target hangets_page >&2
PAGE=$BUILD_DIR/page
[ -f "$PAGE/index.html" ] || { say "no page in $PAGE after the build"; exit 1; }
echo "$PAGE"
if [ "$SERVE" = 1 ]; then
  exec node "$SRC_DIR/scripts/web-serve.mjs" "$PAGE" "${PORT:-8080}"
fi
exit 0
}
