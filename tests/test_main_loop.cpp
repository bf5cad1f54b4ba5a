// The engine's main loop: order of the callbacks around the frames, the exit status, and
// the flush listener the browser build hangs its storage sync on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Director.h"
#include "platform/Application.h"
#include "platform/HeadlessPlatform.h"
#include "scene/Scene.h"
#include "storage/UserDefault.h"

namespace {

class ScriptedApp : public eng::Application {
public:
    explicit ScriptedApp(bool starts) : starts_(starts) {}
    bool applicationDidFinishLaunching() override {
        calls.push_back("start");
        if (starts_) eng::Director::instance().runWithScene(eng::Scene::create());
        return starts_;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;

private:
    bool starts_;
};

struct LoopCase {
    const char* name;
    bool starts;
    int64_t frames;
    bool quitAfterTwo;   // a quit event arrives before frame 2
    bool resultWritten;  // what beforeExit answers: false when the run could not write its result
    std::vector<std::string> calls;
    int64_t drawn;
    int status;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class LoopCallbacksTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopCallbacksTest, CallbacksRunInOrderAndTheStatusReachesAfterExit) {
    const LoopCase& c = GetParam();
    eng::HeadlessPlatform platform(eng::Size(320, 240));
    ScriptedApp app(c.starts);
    eng::Application::RunOptions run;
    run.frames = c.frames;
    run.fixedDeltaTime = 1.0 / 60.0;
    run.beforeFrame = [&](int64_t frame) {
        app.calls.push_back("frame " + std::to_string(frame));
        if (c.quitAfterTwo && frame == 1) {
            eng::PlatformEvent quit;
            quit.type = eng::PlatformEvent::Type::Quit;
            platform.queueEvent(quit);
        }
    };
    run.beforeExit = [&] {
        app.calls.push_back("before exit");
        return c.resultWritten;
    };
    int seen = -1;
    run.afterExit = [&](int status) {
        app.calls.push_back("after exit");
        seen = status;
        // The director is already reset: the next program could start from here.
        EXPECT_EQ(eng::Director::instance().getRunningScene(), nullptr);
    };
    eng::Director::instance().reset();
    EXPECT_EQ(app.run(platform, run), c.status);
    EXPECT_EQ(seen, c.status);
    EXPECT_EQ(app.calls, c.calls);
    EXPECT_EQ(platform.presentedFrames(), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LoopCallbacksTest,
    ::testing::Values(LoopCase{"ThreeFrames",
                               true,
                               3,
                               false,
                               true,
                               {"start", "frame 0", "frame 1", "frame 2", "before exit", "after exit"},
                               3,
                               0},
                      // A run that played but could not write what it was asked for (the state dump) failed.
                      LoopCase{"ResultNotWritten",
                               true,
                               3,
                               false,
                               false,
                               {"start", "frame 0", "frame 1", "frame 2", "before exit", "after exit"},
                               3,
                               1},
                      // The quit arrives with frame 2's events: the script still sees that frame, nothing draws it.
                      LoopCase{"QuitEvent",
                               true,
                               -1,
                               true,
                               true,
                               {"start", "frame 0", "frame 1", "frame 2", "before exit", "after exit"},
                               2,
                               0},
                      LoopCase{"StartFails", false, 3, false, true, {"start", "after exit"}, 0, 1}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// A launched run owns its application and platform: both outlive the last callback (the
// browser's page runs the frames after main() has returned), then the platform goes first.
TEST(LaunchedRun, OwnsTheApplicationAndPlatformUntilTheLoopHasEnded) {
    std::vector<std::string> events;
    class Platform : public eng::HeadlessPlatform {
    public:
        explicit Platform(std::vector<std::string>& e) : eng::HeadlessPlatform(eng::Size(320, 240)), _events(e) {}
        ~Platform() override { _events.push_back("platform gone"); }

    private:
        std::vector<std::string>& _events;
    };
    class App : public ScriptedApp {
    public:
        App(bool starts, std::vector<std::string>& e) : ScriptedApp(starts), _events(e) {}
        ~App() override { _events.push_back("application gone"); }

    private:
        std::vector<std::string>& _events;
    };
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "starts" : "start fails");
        events.clear();
        eng::Director::instance().reset();
        auto app = std::make_unique<App>(starts, events);
        eng::Application::RunOptions run;
        run.frames = 2;
        run.fixedDeltaTime = 1.0 / 60.0;
        run.afterExit = [&](int status) { events.push_back("after exit " + std::to_string(status)); };
        const int status = eng::Application::launch(std::move(app), std::make_unique<Platform>(events), run);
        EXPECT_EQ(status, starts ? 0 : 1);
        EXPECT_EQ(events, (std::vector<std::string>{"after exit " + std::to_string(status), "platform gone",
                                                    "application gone"}));
        EXPECT_EQ(eng::Director::instance().platform(), nullptr);
    }
}

TEST(StoreFlushListener, HearsEveryFlushSavedOrNot) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hangets-flush-listener-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    eng::UserDefault& store = eng::UserDefault::instance();
    int heard = 0;
    bool fileThere = false;
    store.setFlushListener([&] {
        ++heard;
        fileThere = fs::exists(store.filePath());
    });
    store.setFilePath((dir / "store.txt").string());
    store.setBool("sound", false);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(fileThere);  // told after the file is in place

    std::ofstream(dir / "plainfile") << "x";
    store.setFilePath((dir / "plainfile" / "store.txt").string());  // a folder that cannot be
    store.setBool("sound", true);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(heard, 2);

    store.setFlushListener(nullptr);
    store.setFilePath("");
    fs::remove_all(dir);
}

}  // namespace
