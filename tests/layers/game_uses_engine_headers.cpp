// Built as a file of the game is (tests/CMakeLists.txt): it must compile. The engine's
// headers, the window backend's and the fonts' among them, need no SDL header, so the
// probes that include one fail for that alone.
#include "audio/SdlMixerBackend.h"
#include "game/KrGameScene.h"
#include "platform/sdl/SdlEventTranslator.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/gl/GlDevice.h"
#include "text/TTFontCache.h"
#include "text/TextRender.h"

int gameProbeEngine() { return eng::keyCodeFromSdl(0) == eng::KeyCode::None ? 0 : 1; }
