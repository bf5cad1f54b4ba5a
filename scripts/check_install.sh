#!/usr/bin/env bash
# CI: the game as a player installs it. Builds a release game (no development fall-back),
# installs it into a temporary prefix and checks the installed copy: no path of this machine
# compiled in, runs from another folder headless and in a window, fails with 1 and names the
# folders searched when it has no assets, valid desktop entry and metainfo, a man page that
# lists every option of --help, an uninstall that leaves nothing behind; then builds the
# Debian package (game in /usr/games) and checks it with lintian: no error, no warning.
#   scripts/check_install.sh              BUILD_DIR (build-install) is the build folder
#   scripts/check_install.sh --deb-install  also apt-get installs the package, runs it and removes it
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$PWD
BUILD_DIR=${BUILD_DIR:-build-install}
APP_ID=io.github.hangets.hangets
bash scripts/setup.sh

fail() { echo "check_install: $*" >&2; exit 1; }

# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DHANGETS_DEV_BUILD=OFF -DHANGETS_BUILD_TESTS=OFF \
  -DHANGETS_BUILD_BENCH=OFF -DHANGETS_BUILD_TOOLS=OFF ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
BUILD_ABS=$(cd "$BUILD_DIR" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$work/install.log"
game=$prefix/bin/hangets

echo "check_install: installed files"
expected=(bin/hangets share/hangets/assets/fonts/w12_p.ttf share/hangets/assets/icon.png
  share/hangets/assets/fonts/LICENSE-wqy-microhei.txt share/hangets/assets/fonts/LICENSE-dejavu.txt
  "share/applications/$APP_ID.desktop" "share/metainfo/$APP_ID.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$APP_ID.svg" share/man/man6/hangets.6.gz
  share/doc/hangets/LICENSE share/doc/hangets/README.md share/doc/hangets/copyright
  share/doc/hangets/changelog.gz)
for size in 16 22 24 32 48 64 128 256 512; do expected+=("share/icons/hicolor/${size}x$size/apps/$APP_ID.png"); done
for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || fail "not installed: $f"; done
[ "$(find "$SRC/assets" -type f | wc -l)" -eq "$(find "$prefix/share/hangets/assets" -type f | wc -l)" ] ||
  fail "share/hangets/assets does not hold every file of assets/"
[ "$(find "$SRC/tests/data/plans" -name '*.plan' | wc -l)" -eq "$(find "$prefix/share/hangets/plans" -name '*.plan' | wc -l)" ] ||
  fail "share/hangets/plans does not hold every stored plan (the hints show them)"

echo "check_install: no path of this machine in the program"
if strings -a "$game" | grep -F -e "$SRC" -e "$BUILD_ABS"; then fail "the installed game names the source or build tree"; fi

export SDL_AUDIODRIVER=dummy
unset HANGETS_ASSETS
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"

echo "check_install: headless run from another folder"
"$game" --version | grep -qx "hangets [0-9.]*" || fail "--version"
"$game" --headless --level 1 --seed 1 --frames 120 --data-dir "$work/data" --dump-state "$work/state.json" \
  2>"$work/headless.log" || { cat "$work/headless.log" >&2; fail "headless run failed"; }
if grep -q "cannot" "$work/headless.log"; then cat "$work/headless.log" >&2; fail "the installed game misses files"; fi
grep -q '"screen": "game"' "$work/state.json" || fail "headless run did not reach the level: $(cat "$work/state.json")"
[ -f "$work/data/store.txt" ] || fail "no store written in --data-dir"
"$game" --headless --level 1 --seed 1 --hint --frames 2 --data-dir "$work/data" --dump-state "$work/hint.json" \
  2>/dev/null || fail "headless run with --hint failed"
grep -q '"hint": {' "$work/hint.json" || fail "the installed game shows no hint: $(cat "$work/hint.json")"

echo "check_install: windowed run with a screenshot"
GAME=$game bash "$SRC/scripts/screenshot.sh" "$work/shot.png" >/dev/null || fail "windowed run failed"
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the screenshot is no PNG"

echo "check_install: window class and icon under Xvfb"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$APP_ID.desktop")
# shellcheck disable=SC2016
bash "$SRC/scripts/with_xvfb.sh" -s 1280x720x24 bash -c '
  # Up to a minute for the window to show (a busy machine starts slowly), then the game goes.
  "$1" --frames 3600 --data-dir "$2/xdata" 2>/dev/null & pid=$!
  : >"$2/xprop.txt"
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    for w in $(xwininfo -root -children | grep -o "^ *0x[0-9a-f]*"); do
      xprop -id "$w" WM_CLASS _NET_WM_ICON 2>/dev/null | grep -E "WM_CLASS|Icon \(" >"$2/xprop.txt" || true
      [ "$(wc -l <"$2/xprop.txt")" -ge 2 ] && break 2
    done
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true' _ "$game" "$work"
grep -q "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" "$work/xprop.txt" ||
  fail "the window's class is not StartupWMClass=$wm_class: $(cat "$work/xprop.txt")"
grep -q "Icon (128 x 128)" "$work/xprop.txt" || fail "the window has no icon: $(cat "$work/xprop.txt")"

echo "check_install: without assets it exits 1 naming the folders searched"
mkdir -p "$work/empty" "$work/lonely/bin"
cp "$game" "$work/lonely/bin/hangets"
expect_no_assets() {  # expect_no_assets "folders that must be named" -- command...
  local names=$1 status=0
  shift 2
  "$@" >"$work/out.log" 2>&1 || status=$?
  [ "$status" -eq 1 ] || { cat "$work/out.log" >&2; fail "'$*' exited $status, not 1"; }
  for n in $names; do grep -qF "$n" "$work/out.log" || { cat "$work/out.log" >&2; fail "'$*' does not name $n"; }; done
  if grep -qi "window" "$work/out.log"; then fail "'$*' went on to the window"; fi
}
expect_no_assets "$work/empty, $work/empty/assets)" -- "$game" --assets "$work/empty" --frames 5
expect_no_assets "$work/empty" -- env HANGETS_ASSETS="$work/empty" "$game" --frames 5
expect_no_assets "$work/lonely/bin/assets $work/lonely/share/hangets/assets" -- "$work/lonely/bin/hangets" --frames 5

echo "check_install: desktop entry, metainfo and man page"
desktop-file-validate "$prefix/share/applications/$APP_ID.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$APP_ID.metainfo.xml" >"$work/as.log" ||
  { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
man_text=$(zcat "$prefix/share/man/man6/hangets.6.gz" | sed 's/\\-/-/g')
for flag in $("$game" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$flag" <<<"$man_text" || fail "the man page lacks $flag"
done

echo "check_install: the man page's keys"
for key in F11 Alt+Enter Escape Ctrl+Q; do grep -qF -- "$key" <<<"$man_text" || fail "the man page does not name $key"; done

echo "check_install: uninstalling leaves no file and no empty folder"
cp -a "$prefix" "$work/prefix-copy"
bash "$SRC/scripts/uninstall.sh" "$BUILD_ABS" >/dev/null
left=$(find "$prefix" -mindepth 1 | head -5)
[ -z "$left" ] || fail "uninstall.sh left $(find "$prefix" -mindepth 1 | wc -l) entries, e.g. $left"
# Folders holding anything else stay.
rm -rf "$prefix" && mv "$work/prefix-copy" "$prefix"
touch "$prefix/share/applications/other.desktop"
bash "$SRC/scripts/uninstall.sh" "$BUILD_ABS" >/dev/null
[ "$(find "$prefix" -mindepth 1 | sort | tr '\n' ' ')" = \
  "$prefix/share $prefix/share/applications $prefix/share/applications/other.desktop " ] ||
  fail "uninstall.sh with another file in share/applications left: $(find "$prefix" -mindepth 1)"

echo "check_install: Debian package"
cd "$SRC/$BUILD_DIR"
rm -f hangets_*.deb
cpack -G DEB >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$PWD"/hangets_*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
grep -q libsdl2 <<<"$depends" || fail "the package does not depend on SDL2: $depends"
dpkg-deb --contents "$deb" >"$work/deb.txt"
for f in ./usr/games/hangets "./usr/share/applications/$APP_ID.desktop" ./usr/share/hangets/assets/fonts/w12_p.ttf \
  ./usr/share/doc/hangets/copyright ./usr/share/doc/hangets/changelog.gz; do
  grep -q " $f\$" "$work/deb.txt" || fail "the package lacks $f"
done
if grep -q " ./usr/bin/" "$work/deb.txt"; then fail "the package has /usr/bin (the game belongs in /usr/games)"; fi
echo "check_install: lintian"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
grep -E "^[EW]:" "$work/lintian.log" && fail "lintian reports errors or warnings"
echo "check_install: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"

if [ "${1:-}" = "--deb-install" ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  dpkg-query -W hangets >/dev/null 2>&1 && fail "hangets is installed already; remove it first"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$deb" >"$work/apt.log"
  cd "$work/elsewhere"
  status=0
  # By its full name: root's PATH has no /usr/games (a user's has, from /etc/profile).
  { /usr/games/hangets --version && /usr/games/hangets --headless --level 2 --frames 60 --data-dir "$work/deb-data"; } ||
    status=$?
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq hangets >>"$work/apt.log"
  [ "$status" -eq 0 ] || fail "the installed package does not run"
  [ ! -e /usr/games/hangets ] || fail "apt-get remove left /usr/games/hangets"
  echo "check_install: the package installs, runs and is removed again"
fi
echo "check_install: all good"
