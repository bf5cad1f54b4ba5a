#pragma once

#include <string>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"

struct Session;

// What differs between the program on a desktop and the page a browser runs: exactly one of
// DesktopHost.cpp and WebHost.cpp has code in a build.
namespace host {

// main() ends before the game runs: a page also shows the reason, since nobody there reads
// stderr.
void reportEarlyExit(int status, const std::string& reason);

// The window's title and icon (assetsDir is the assets folder).
void describeWindow(eng::PlatformOptions& window, const std::string& assetsDir);

// The OpenGL flavour the window asks for.
eng::GlProfile glProfile();

// The last touches before the session is launched: what this host adds to its run (the
// page's hooks reach the session from here until the run has ended).
void prepareRun(Session& session, eng::Application::RunOptions& run);

}  // namespace host
