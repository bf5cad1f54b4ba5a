#!/usr/bin/env bash
# Fails when a layer reaches past the one below it, where the build alone cannot tell:
#   - a file of Classes/ (the game) includes an SDL or GL header in any spelling: the build
#     keeps SDL's include folders to the engine, so <SDL.h> does not compile there (the CTest
#     layers.GameCannotIncludeSdl proves it), but <SDL2/SDL.h> and <GL/gl.h> are found in
#     the system's include folder whatever the targets say;
#   - a header of engine/ includes one: the engine's interface names none of them;
#   - engine/ names a game word (the game's name, its people, its class prefixes).
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
complain() {  # complain MESSAGE OUTPUT
  if [ -n "$2" ]; then
    echo "layers: $1:" >&2
    echo "$2" >&2
    status=1
  fi
}

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL[_.]|GL/|GLES[0-9]*/|EGL/|KHR/)'
mapfile -t game < <(git ls-files 'Classes/*.cpp' 'Classes/*.h')
mapfile -t engine_headers < <(git ls-files 'engine/*.h')
mapfile -t engine < <(git ls-files 'engine/*')
complain "the game includes SDL or GL headers" "$(grep -nE "$include" "${game[@]}" || true)"
complain "engine headers include SDL or GL headers" "$(grep -nE "$include" "${engine_headers[@]}" || true)"

words=$(grep -niE '(^|[^a-z])(hangets|hanged|hangman|pirates?|gallows)' "${engine[@]}" || true;
        grep -nE '\b(Hv|Kr)[A-Z][a-z]' "${engine[@]}" || true)
complain "the engine names the game" "$words"

[ "$status" -eq 0 ] && echo "layers: the game includes no SDL or GL header, the engine's headers none, the engine names no game word"
exit "$status"
