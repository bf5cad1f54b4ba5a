/*
 * Gives a benchmark a working engine for the lifetime of one object. The constructor points the
 * process-wide engine singletons at its own platform, a temporary data directory and a recording
 * audio backend, then renews the game singletons; the destructor undoes this. Because that state
 * is shared, two of these must not be alive at once.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "KrSoundManager.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "game/gui/HvWindowManager.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "render/TextureCache.h"
#include "storage/UserDefault.h"

// A headless engine with the game's assets, as the game itself sets it up, with fresh
// game singletons so that one benchmark leaves nothing behind for the next.
struct HeadlessGame {
    eng::HeadlessPlatform platform{eng::Size(1280, 720)};
    // The process id keeps benchmark programs running at the same time out of each other's store.
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("hangets-bench-" + std::to_string(::getpid()));

    HeadlessGame() {
        eng::Director::instance().reset();
        eng::TextureCache::instance().clear();
        eng::Director::instance().setPlatform(&platform);
        eng::FileUtils::instance().setResourceRoot(HANGETS_SOURCE_DIR);
        eng::FileUtils::instance().clearSearchPaths();
        eng::FileUtils::instance().addSearchPath("assets");
        std::filesystem::create_directories(dataDir);
        // The store path is set before the settings and player info are initialised below, so they
        // start with this directory's store in place.
        eng::UserDefault::instance().setFilePath((dataDir / "store.txt").string());
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
        HvWindowManager::releaseInstance();
        KrPlayerInfo::releaseInstance();
        KrAppSettings::releaseInstance();
        KrSoundManager::releaseInstance();
        KrAppSettings::instance()->init();
        KrPlayerInfo::instance()->init();
    }
    ~HeadlessGame() {
        HvWindowManager::releaseInstance();
        eng::Director::instance().reset();
        eng::TextureCache::instance().clear();
        // Members are destroyed after this body, so the platform is still alive here and the
        // director lets go of its pointer in time.
        eng::Director::instance().setPlatform(nullptr);
        eng::AudioEngine::instance().setBackend(nullptr);
        KrPlayerInfo::releaseInstance();
        KrAppSettings::releaseInstance();
        KrSoundManager::releaseInstance();
        std::filesystem::remove_all(dataDir);
    }
    eng::HeadlessDevice& device() { return platform.headlessDevice(); }
};
