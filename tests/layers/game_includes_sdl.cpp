// Built as a file of the game is (tests/CMakeLists.txt): it must not compile, because SDL's
// include folders belong to the engine alone.
#include <SDL.h>

#include "game/KrGameScene.h"

int gameProbeTicks() { return static_cast<int>(SDL_GetTicks()); }
