#pragma once

#include "HeadlessTest.h"
#include "KrAppSettings.h"
#include "KrSoundManager.h"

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
};
