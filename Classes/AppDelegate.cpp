#include "AppDelegate.h"

#include <cstdlib>
#include <ctime>

#include "KrAppSettings.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/KrGameScene.h"
#include "platform/FileUtils.h"

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    eng::FileUtils::instance().addSearchPath("assets");
    eng::log("%s", eng::FileUtils::instance().writablePath().c_str());
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);

    // Start-up work: one seed for every random draw of the run, then the settings.
    srand48(_options.seedGiven ? _options.seed : static_cast<long>(time(nullptr)));
    KrAppSettings::instance()->init();

    director.runWithScene(KrGame::scene(_options.levelIndex));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director& director = eng::Director::instance();
    director.stopAnimation();
    director.pause();
    eng::AudioEngine::instance().pauseAllEffects();
    eng::AudioEngine::instance().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director& director = eng::Director::instance();
    director.startAnimation();
    director.resume();
    eng::AudioEngine::instance().resumeAllEffects();
    eng::AudioEngine::instance().resumeBackgroundMusic();
}
