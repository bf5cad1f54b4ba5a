#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "storage/UserDefault.h"

// A fresh director on the given platform, with the game's assets on the search path.
inline eng::FileUtils& startEngineOn(eng::Platform* platform) {
    eng::Director::instance().reset();
    eng::Director::instance().setPlatform(platform);
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setResourceRoot(HANGETS_SOURCE_DIR);
    files.clearSearchPaths();
    files.addSearchPath("assets");
    return files;
}

// A fresh headless engine per test: a virtual screen of the chosen size, the game's
// assets on the search path, a store in a temporary folder and recorded audio.
class HeadlessTest : public ::testing::Test {
protected:
    explicit HeadlessTest(eng::Size screen = eng::Size(1280, 720)) : _screen(screen) {}

    void SetUp() override {
        _platform = std::make_unique<eng::HeadlessPlatform>(_screen);
        eng::FileUtils& files = startEngineOn(_platform.get());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        _dataDir = std::filesystem::temp_directory_path() / ("hangets-test-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(_dataDir);
        std::filesystem::create_directories(_dataDir);
        files.setWritablePath(_dataDir.string());
        eng::UserDefault::instance().setFilePath((_dataDir / "store.txt").string());
        auto recorder = std::make_unique<eng::RecordingBackend>();
        _audio = recorder.get();
        eng::AudioEngine::instance().setBackend(std::move(recorder));
    }

    void TearDown() override {
        eng::Director::instance().reset();
        eng::Director::instance().setPlatform(nullptr);
        eng::AudioEngine::instance().setBackend(nullptr);
        std::filesystem::remove_all(_dataDir);
    }

    // Runs n frames of dt seconds each, the way the main loop does (input first).
    void stepFrames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            pumpEvents();
            eng::Director::instance().step(dt);
        }
    }

    void pumpEvents() {
        std::vector<eng::PlatformEvent> events;
        _platform->pollEvents(events);
        for (const auto& e : events) eng::Director::instance().handleEvent(e);
    }

    // Sends a touch straight through the director, as the main loop would.
    void touch(eng::PlatformEvent::Type type, eng::Vec2 at, int id = 0) {
        eng::PlatformEvent e;
        e.type = type;
        e.touchId = id;
        e.location = at;
        eng::Director::instance().handleEvent(e);
    }
    void tap(eng::Vec2 at, int id = 0) {
        touch(eng::PlatformEvent::Type::TouchBegan, at, id);
        touch(eng::PlatformEvent::Type::TouchEnded, at, id);
    }
    void key(eng::KeyCode code, bool pressed) {
        eng::PlatformEvent e;
        e.type = pressed ? eng::PlatformEvent::Type::KeyPressed : eng::PlatformEvent::Type::KeyReleased;
        e.key = code;
        eng::Director::instance().handleEvent(e);
    }

    eng::HeadlessPlatform& platform() { return *_platform; }
    eng::HeadlessDevice& device() { return _platform->headlessDevice(); }
    eng::RecordingBackend& audio() { return *_audio; }
    const std::filesystem::path& dataDir() const { return _dataDir; }

private:
    eng::Size _screen;
    std::unique_ptr<eng::HeadlessPlatform> _platform;
    eng::RecordingBackend* _audio = nullptr;
    std::filesystem::path _dataDir;
};
