#pragma once

#include <memory>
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

// Runs the session's loop, its platform open, and gives main() its status. Takes the session
// because in the browser it has to outlive main().
int run(std::unique_ptr<Session> session, eng::Application::RunOptions options);

}  // namespace host
