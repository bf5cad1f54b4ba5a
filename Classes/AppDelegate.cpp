#include "AppDelegate.h"

#include <cstdlib>

#include "KrAppInitLayer.h"
#include "KrAppSettings.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/KrGameScene.h"
#include "platform/FileUtils.h"
#include "platform/Platform.h"

eng::AppInfo AppDelegate::appInfo() {
    eng::AppInfo info;
    info.name = "hangets";
    // Progress lives in ~/.local/share/hangets/hangets/: keep it where players have it.
    info.organisation = "hangets";
    info.clearColour = {0.42f, 0.70f, 0.92f};  // the sky, behind the background picture
    return info;
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    eng::FileUtils::instance().addSearchPath("assets");
    // Without one, the data folder's absence was said already.
    const std::string dataFolder = eng::FileUtils::instance().writablePath();
    if (!dataFolder.empty()) eng::log("%s", dataFolder.c_str());
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
    eng::Platform* platform = director.platform();
    if (platform && KrAppSettings::isFullscreenStored() && !platform->isFullscreen()) {
        platform->setFullscreen(true);
        director.resetView();  // the screens are laid out for the full screen
    }

    // The start-up layer seeds the random numbers and loads settings and progress as it
    // is made; it hands over to the main menu (or the level asked for) when it enters the stage.
    eng::Scene* first = KrAppInitLayer::scene(_options.levelIndex, _options.customLevel);
    if (_options.seedGiven) srand48(_options.seed);  // a repeatable run instead of the time
    director.runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director& director = eng::Director::instance();
    director.stopAnimation();
    director.pause();
    eng::AudioEngine::instance().pauseAllEffects();
    eng::AudioEngine::instance().pauseBackgroundMusic();
}

void AppDelegate::applicationDidLoseFocus() {
    if (KrGame* game = KrGame::instance()) game->onFocusLost();
}

void AppDelegate::applicationDidChangeFullscreen(bool on) { KrAppSettings::storeFullscreen(on); }

void AppDelegate::applicationWillTerminate() {
    eng::Platform* platform = eng::Director::instance().platform();
    eng::WindowPlacement placement;
    if (platform && platform->windowPlacement(&placement)) KrAppSettings::storeWindowPlacement(placement);
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director& director = eng::Director::instance();
    director.startAnimation();
    director.resume();
    eng::AudioEngine::instance().resumeAllEffects();
    eng::AudioEngine::instance().resumeBackgroundMusic();
}
