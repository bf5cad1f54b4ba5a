#pragma once

#include "HeadlessTest.h"
#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"

// HeadlessTest plus fresh game singletons, so each test starts like a new installation.
class GameTest : public HeadlessTest {
protected:
    explicit GameTest(eng::Size screen = eng::Size(1280, 720)) : HeadlessTest(screen) {}

    void SetUp() override {
        HeadlessTest::SetUp();
        KrAppSettings::releaseInstance();
        KrSoundManager::releaseInstance();
    }

    void TearDown() override {
        HeadlessTest::TearDown();
        KrAppSettings::releaseInstance();
        KrSoundManager::releaseInstance();
    }

    // Start-up as the application delegate does it: settings from the store.
    void startApp() { KrAppSettings::instance()->init(); }

    // Runs the game scene of a level; the elements of `extraLevel`, a level text of its
    // own, are added to it. No frame has run yet.
    KrGame* playLevel(int index, const char* extraLevel = nullptr) {
        // A second level in one test replaces the first at the next frame.
        eng::Director& director = eng::Director::instance();
        if (director.getRunningScene())
            director.replaceScene(KrGame::scene(index));
        else
            director.runWithScene(KrGame::scene(index));
        KrGame* game = KrGame::instance();
        if (extraLevel) {
            HvLevelDefinition extra;
            EXPECT_TRUE(HvLevelHelper::parseLevel(extraLevel, extra));
            game->createLevelFromDefinition(extra);
        }
        return game;
    }
};
