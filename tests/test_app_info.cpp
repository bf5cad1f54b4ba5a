// The engine takes its name, data folder and clear colour from the application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "base/AppInfo.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "render/HeadlessDevice.h"
#include "scene/Scene.h"
#include "storage/UserDefault.h"

namespace {

namespace fs = std::filesystem;

// Runs with another application's info and a private XDG_DATA_HOME, then puts both back.
class AppInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = eng::appInfo();
        // The process id in the name keeps test processes running at the same time apart; clearing
        // the folder first removes what an earlier process with the same id may have left.
        dataHome_ = fs::temp_directory_path() / ("hangets-appinfo-" + std::to_string(::getpid()));
        fs::remove_all(dataHome_);
        fs::create_directories(dataHome_);
        // The value is copied into a string because the setenv below may invalidate the pointer
        // from getenv. The flag tells a variable that was set but empty from one that was not set,
        // so TearDown knows whether to restore or unset it.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old, hadDataHome_ = true;
        ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        eng::FileUtils::instance().setWritablePath("");
    }
    void TearDown() override {
        eng::setAppInfo(saved_);
        if (hadDataHome_)
            ::setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(dataHome_);
    }
    static eng::AppInfo other() {
        eng::AppInfo info;
        info.name = "otherapp";
        info.organisation = "someone";
        // Three different values, so a swapped channel would show up in the frame test.
        info.clearColour = {0.25f, 0.5f, 0.75f};
        return info;
    }

    eng::AppInfo saved_;
    fs::path dataHome_;
    std::string oldDataHome_;
    bool hadDataHome_ = false;
};

TEST_F(AppInfoTest, TheGameKeepsItsProgressWherePlayersHaveIt) {
    eng::setAppInfo(AppDelegate::appInfo());
    // Organisation and name are separate path levels, hence the doubled folder, and the path ends
    // in a slash so that a file name can be appended directly.
    EXPECT_EQ(eng::FileUtils::instance().writablePath(), (dataHome_ / "hangets" / "hangets").string() + "/");
    EXPECT_EQ(eng::appInfo().name, "hangets");
}

TEST_F(AppInfoTest, LogLinesTheDataFolderAndTheStoreFollowTheApplication) {
    eng::setAppInfo(other());
    testing::internal::CaptureStderr();
    eng::log("hello %d", 7);
    // The format passed in has neither the name nor a line break; both come from the log function.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "otherapp: hello 7\n");

    const std::string folder = eng::FileUtils::instance().writablePath();
    EXPECT_EQ(folder, (dataHome_ / "someone" / "otherapp").string() + "/");
    // SetUp makes only the data home itself, so the two levels below it must have been created
    // along the way.
    EXPECT_TRUE(fs::is_directory(folder));

    eng::UserDefault& store = eng::UserDefault::instance();
    store.setFilePath(folder + "store.txt");
    store.setInt("n", 3);
    // The flush has to come before the file is read back below.
    EXPECT_TRUE(store.flush());
    store.setFilePath("");
    std::ifstream in(folder + "store.txt");
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "otherapp-store 2");
}

TEST_F(AppInfoTest, EveryFrameStartsWithTheApplicationsClearColour) {
    eng::setAppInfo(other());
    eng::HeadlessPlatform platform(eng::Size(320, 240));
    eng::Director& director = eng::Director::instance();
    director.reset();
    director.setPlatform(&platform);
    director.runWithScene(eng::Scene::create());
    director.step(1.0f / 60.0f);
    const auto& device = static_cast<const eng::HeadlessDevice&>(platform.graphics());
    EXPECT_FLOAT_EQ(device.lastClearColor()[0], 0.25f);
    EXPECT_FLOAT_EQ(device.lastClearColor()[1], 0.5f);
    EXPECT_FLOAT_EQ(device.lastClearColor()[2], 0.75f);
    // The platform is a local object, so the director must drop its scene and then its pointer
    // before this scope ends.
    director.reset();
    director.setPlatform(nullptr);
}

}  // namespace
