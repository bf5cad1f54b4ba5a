#!/usr/bin/env bash
# The game's window on a real X server that is smaller than the window asked for:
#   tests/window/run.sh GAME        (on a display of 1280x720, e.g. under scripts/with_xvfb.sh)
# Without a window manager, then under openbox (when installed), which draws a frame:
#  - `--size 1920x1080` opens inside the screen, frame and all, 16:9, centred;
#  - the window moved and resized by hand, then Ctrl+Q: the game ends at once, status 0;
#  - started again without --size, it opens at the size and the place it was left at;
#  - Escape on the main menu does nothing (the game goes on);
#  - `--size` still wins over the remembered size.
set -euo pipefail
GAME=${1:?usage: tests/window/run.sh GAME}
command -v xdotool >/dev/null || { echo "window test: xdotool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
command -v xwininfo >/dev/null || { echo "window test: xwininfo is missing (scripts/setup.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
game_pid=""
wm_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

fail() { echo "window test ($where): $*" >&2; exit 1; }

# The game's window id, once it shows (up to a minute on a busy machine).
find_window() {
  local id=""
  for _ in $(seq 600); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window showed"
    id=$(xdotool search --onlyvisible --class hangets 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window within a minute"
}

# "x y w h": the drawing area's place on the screen and its size.
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'; }

# "left right top bottom" of the window manager's frame (0 0 0 0 without one).
frame() {
  local f
  f=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ',')
  echo "${f:-0 0 0 0}"
}

# The geometry once it has stopped changing for a second and a half (the game settles its
# window in its first frames, which a busy machine can take a while to reach).
settled() {
  local last="" now same=0
  sleep 1
  for _ in $(seq 160); do
    now=$(geometry "$1")
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    [ "$same" -ge 6 ] && { echo "$now"; return; }
    last=$now
    sleep 0.25
  done
  echo "$now"
}

start() {  # start ARG...
  "$GAME" --data-dir "$work/data" "$@" 2>>"$work/game.log" &
  game_pid=$!
}

# The game ends by itself, with status 0. It saves and ends at once; the bound is only far
# beyond what a busy machine (or a sanitizer build) takes, so that load cannot fail it.
ends_quickly() {
  for _ in $(seq 300); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "still running 30 s after $1"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "ended with status $status after $1"
}

stop() {
  local id=$1
  xdotool key --window "$id" ctrl+q
  ends_quickly "Ctrl+Q"
}

round() {
  where=$1
  rm -rf "$work/data"

  start --size 1920x1080
  local id g x y w h fl fr ft fb
  id=$(find_window)
  g=$(settled "$id")
  read -r x y w h <<<"$g"
  read -r fl fr ft fb <<<"$(frame "$id")"
  echo "window test ($where): --size 1920x1080 on ${screen_w}x$screen_h opens at ${w}x$h at ($x, $y), frame $fl $fr $ft $fb"
  [ $((x - fl)) -ge 0 ] && [ $((y - ft)) -ge 0 ] && [ $((x + w + fr)) -le "$screen_w" ] &&
    [ $((y + h + fb)) -le "$screen_h" ] || fail "the window sticks out of the screen"
  [ $((w * 9 - h * 16)) -le 16 ] && [ $((h * 16 - w * 9)) -le 16 ] || fail "${w}x$h is not 16:9"
  local left=$((x - fl)) right=$((screen_w - x - w - fr))
  [ $((left - right)) -le 1 ] && [ $((right - left)) -le 1 ] || fail "not centred: $left px left of it, $right right"

  # Escape on the main menu leaves the game as it is.
  xdotool key --window "$id" Escape
  sleep 1
  kill -0 "$game_pid" 2>/dev/null || fail "Escape on the main menu ended the game"

  # The player moves and resizes it, then quits.
  xdotool windowsize "$id" 800 450
  xdotool windowmove "$id" 150 90
  local moved
  moved=$(settled "$id")
  read -r x y w h <<<"$moved"
  [ "$w $h" = "800 450" ] || fail "the window did not take the size 800x450: $moved"
  stop "$id"
  grep -q "windowWidth 800" "$work/data/store.txt" || fail "the size was not kept: $(grep window "$work/data/store.txt")"

  start
  id=$(find_window)
  g=$(settled "$id")
  echo "window test ($where): left at $moved, reopens at $g"
  [ "$g" = "$moved" ] || fail "reopened at $g, not where it was left ($moved)"
  stop "$id"

  start --size 640x360
  id=$(find_window)
  g=$(settled "$id")
  read -r x y w h <<<"$g"
  [ "$w $h" = "640 360" ] || fail "--size 640x360 opened ${w}x$h"
  stop "$id"
}

round "no window manager"
if command -v openbox >/dev/null; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  round "openbox"
else
  echo "window test: openbox is not installed; the round with a window manager is left out"
fi
echo "window test: all good"
