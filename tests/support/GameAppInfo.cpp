// Every test binary runs the engine as the game does: with the game's name, data folder
// and clear colour, set before any test (or static helper) logs or saves.
#include "AppDelegate.h"
#include "base/AppInfo.h"

namespace {
const bool kGameAppInfoSet = (eng::setAppInfo(AppDelegate::appInfo()), true);
}  // namespace
