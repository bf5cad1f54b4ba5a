#include "AppDelegate.h"

#include <cstdlib>

#include "KrAppInitLayer.h"
#include "KrAppSettings.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/KrGameScene.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindowManager.h"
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
    // The levels' stored plans, for the hints: installed beside the assets, and in a source
    // tree where the level solver keeps them.
    eng::FileUtils::instance().addSearchPath("plans");
    eng::FileUtils::instance().addSearchPath("tests/data/plans");
    KrGame::setHintAlwaysShown(_options.hint);
    if (_options.languageGiven) KrAppSettings::instance()->setRunLanguage(_options.language);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
    eng::Platform* platform = director.platform();
    if (platform && KrAppSettings::isFullscreenStored() && !platform->isFullscreen()) {
        platform->setFullscreen(true);
        director.resetView();  // the screens are laid out for the full screen
    }

    // The start-up layer seeds the random numbers and loads settings and progress as it
    // is made; it hands over to the main menu (or the level asked for) when it enters the stage.
    eng::Scene* first = KrAppInitLayer::scene(_options.levelIndex, _options.customLevel, _options.editView);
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

bool AppDelegate::relayoutForWindowSize() {
    eng::Director& director = eng::Director::instance();
    eng::Platform* platform = director.platform();
    if (!platform) return true;
    const eng::Size now = platform->drawableSize();
    if (now.width <= 0 || now.height <= 0 || now == director.getVisibleSize()) return true;
    if (director.isSceneChangePending() || !HvWindowManager::instance()->windows().empty()) return false;
    eng::Scene* scene = director.getRunningScene();
    eng::Node* layer = scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
    const bool menu = dynamic_cast<HvMainMenuScene*>(layer) != nullptr;
    if (!menu && !dynamic_cast<HvLevelSelectScene*>(layer)) return false;
    director.resetView();
    KrAppSettings::instance()->refreshScreenSize();
    HvWindowManager::releaseInstance();  // its shade is cut to the screen's size
    director.replaceScene(menu ? HvMainMenuScene::scene() : HvLevelSelectScene::scene());
    return true;
}
