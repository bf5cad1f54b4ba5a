// Built as a file of the game is (tests/CMakeLists.txt): it must not compile, because the
// font library's include folders belong to the engine alone.
#include <SDL_ttf.h>

#include "game/KrGameScene.h"

int gameProbeFonts() { return TTF_WasInit(); }
