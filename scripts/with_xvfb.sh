#!/usr/bin/env bash
# Runs a command on a virtual X server of its own:
#   scripts/with_xvfb.sh [-s WxHxD] COMMAND [ARG ...]
# The server picks a free display itself and reports it (Xvfb -displayfd), so any number
# of these can start at once without two of them taking the same display, which a search
# for a free number from outside (xvfb-run -a) cannot promise. The command's status is
# this script's; the server is stopped however the command ends.
set -euo pipefail
SCREEN=1280x720x24
if [ "${1:-}" = "-s" ]; then SCREEN=$2; shift 2; fi
[ $# -gt 0 ] || { echo "with_xvfb.sh: no command given" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "with_xvfb.sh: Xvfb is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkfifo "$dir/display"
# -displayfd writes the display number once the server accepts connections.
Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/server.log" &
server=$!
display=""
if ! read -r -t 30 display <"$dir/display" || [ -z "$display" ]; then
  echo "with_xvfb.sh: the virtual X server did not start within 30 s; it said:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset XAUTHORITY WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
