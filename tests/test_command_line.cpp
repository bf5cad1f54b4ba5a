// The game binary as a user runs it: headless, with scripted input, bad flags and a
// damaged save file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

const std::string kSourceAssets = std::string(HANGETS_SOURCE_DIR) + "/assets";

// Paths here are the test's own temporary files; nothing comes from outside. `env` goes
// before the program (variable settings for the shell); by default the game is pointed at
// this tree's assets, as an installed game finds its own.
GameRun runGame(const std::string& args, const std::string& env = "HANGETS_ASSETS='" + kSourceAssets + "'",
                const std::string& binary = HANGETS_GAME_BINARY) {
    const std::string command = "env " + env + " '" + binary + "' " + args + " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hangets-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string data() const { return "--data-dir " + (dir / "data").string(); }
    fs::path dir;
};

TEST_F(CommandLine, ScriptedShotIsCountedInTheDumpedState) {
    std::ofstream(dir / "run.txt") << "10 down 600 200\n20 move 900 500\n30 up 900 500\n";
    const GameRun run = runGame("--headless --level 1 --frames 90 --seed 7 " + data() + " --script " +
                                (dir / "run.txt").string() + " --dump-state " + (dir / "state.json").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string state = readAll(dir / "state.json");
    EXPECT_NE(state.find("\"screen\": \"game\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"shotsFired\": 1"), std::string::npos) << state;
    EXPECT_NE(state.find("\"projectiles\": 1"), std::string::npos) << state;
    EXPECT_NE(state.find("\"frames\": 90"), std::string::npos) << state;
}

// --frame-rate feeds frames of that length, and script frames count them: a 120 Hz run of the
// same touches at the same moments ends where the 60 Hz one does, in twice the frames.
TEST_F(CommandLine, AScriptPlaysTheSameAtAnyFrameRate) {
    std::ofstream(dir / "at60.txt") << "30 down 339.508 373.435\n31 up 339.508 373.435\n";
    std::ofstream(dir / "at120.txt") << "60 down 339.508 373.435\n62 up 339.508 373.435\n";
    std::string states[2];
    for (int i = 0; i < 2; ++i) {
        const std::string rate = i == 0 ? "60" : "120", frames = i == 0 ? "900" : "1800";
        const GameRun run = runGame("--headless --level 7 --seed 1 --frame-rate " + rate + " --frames " + frames + " " +
                                    data() + " --script " + (dir / ("at" + rate + ".txt")).string() + " --dump-state " +
                                    (dir / "state.json").string());
        ASSERT_EQ(run.status, 0) << run.output;
        states[i] = readAll(dir / "state.json");
        const std::string count = "\"frames\": " + frames;
        ASSERT_EQ(states[i].rfind("{" + count + ", ", 0), 0u) << states[i];
        states[i].erase(1, count.size());
    }
    EXPECT_EQ(states[0], states[1]);
    EXPECT_NE(states[0].find("\"projectiles\": 4"), std::string::npos) << states[0];  // the relay fired
}

TEST_F(CommandLine, BadFlagsPrintTheUsageAndExitWithTwo) {
    for (const char* args : {"--bogus", "--level 31", "--size 10x10", "--frames", "--script /nonexistent/run.txt"}) {
        const GameRun run = runGame(std::string("--headless ") + args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.output;
    }
    EXPECT_NE(runGame("--bogus").output.find("Usage:"), std::string::npos);
    const GameRun help = runGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--dump-state"), std::string::npos);
    EXPECT_EQ(runGame("--version").output.rfind("hangets ", 0), 0u);
}

TEST_F(CommandLine, AStateDumpThatCannotBeWrittenFailsTheRun) {
    const GameRun full = runGame("--headless --frames 2 " + data() + " --dump-state /dev/full");
    EXPECT_NE(full.status, 0) << full.output;
    EXPECT_NE(full.output.find("cannot write '/dev/full'"), std::string::npos) << full.output;
    const GameRun missing =
        runGame("--headless --frames 2 " + data() + " --dump-state " + (dir / "no" / "state.json").string());
    EXPECT_NE(missing.status, 0) << missing.output;
}

TEST_F(CommandLine, AScriptMustBeARegularReadableFileOfWholeLines) {
    std::ofstream(dir / "junk.txt") << "10 down 1 1 garbage\n";
    struct Case {
        std::string script;
        const char* message;
    };
    const Case cases[] = {
        {dir.string(), "it is a directory"},
        {"/dev/null", "it is not a regular file"},
        {(dir / "junk.txt").string(), "line 1: 'garbage' is not a finger number"},
    };
    for (const Case& c : cases) {
        const GameRun run = runGame("--headless --frames 2 " + data() + " --script " + c.script);
        EXPECT_EQ(run.status, 2) << c.script << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST_F(CommandLine, HelpNamesTheProgramByItsBaseName) {
    const GameRun help = runGame("--help");
    EXPECT_EQ(help.output.rfind("Usage: hangets [options]\n", 0), 0u) << help.output;
}

// Without assets the game stops before it opens a window and says where it looked.
TEST_F(CommandLine, NoAssetsExitsWithOneNamingTheFoldersSearched) {
    fs::create_directories(dir / "empty");
    const std::string empty = (dir / "empty").string();
    const struct {
        std::string args, env;
    } cases[] = {
        {"--assets " + empty, "-u HANGETS_ASSETS"},
        {"--assets=" + empty, "HANGETS_ASSETS='" + kSourceAssets + "'"},  // the option wins
        {"", "HANGETS_ASSETS='" + empty + "'"},
    };
    for (const auto& c : cases) {
        const GameRun run = runGame(c.args + " --frames 3 " + data(), c.env + " SDL_VIDEODRIVER=offscreen");
        EXPECT_EQ(run.status, 1) << c.args << " " << c.env << "\n" << run.output;
        EXPECT_NE(run.output.find("no game assets found"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(empty + ","), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(empty + "/assets)"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("window"), std::string::npos) << run.output;
    }
}

// --assets takes the assets folder under any name, or the folder that holds assets/.
TEST_F(CommandLine, AssetsFolderGivenEitherWayHasEveryPicture) {
    fs::create_directory_symlink(kSourceAssets, dir / "my art");
    for (const std::string& given : {kSourceAssets, std::string(HANGETS_SOURCE_DIR), (dir / "my art").string()}) {
        const GameRun run =
            runGame("--headless --level 1 --frames 3 " + data() + " --assets '" + given + "'", "-u HANGETS_ASSETS");
        EXPECT_EQ(run.status, 0) << given << "\n" << run.output;
        EXPECT_EQ(run.output.find("cannot"), std::string::npos) << given << "\n" << run.output;
    }
}

// The game copied elsewhere finds its assets beside itself or in ../share/hangets, from any
// working directory; alone, it finds none (or, in a development build, this tree's).
TEST_F(CommandLine, CopiedGameFindsItsAssetsRelativeToItself) {
    const struct {
        const char* layout;  // where the assets are linked in, relative to the copy's folder
        bool found;
    } cases[] = {{"bin/assets", true}, {"share/hangets/assets", true}, {"", false}, {"share/assets", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const fs::path root = dir / "copy";
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::copy_file(HANGETS_GAME_BINARY, root / "bin" / "hangets");
        if (*c.layout) {
            fs::create_directories((root / c.layout).parent_path());
            fs::create_directory_symlink(kSourceAssets, root / c.layout);
        }
        const std::string env = "-u HANGETS_ASSETS -C '" + dir.string() + "'";
        const GameRun run = runGame("--headless --frames 3 " + data(), env, (root / "bin" / "hangets").string());
#ifdef HANGETS_DEV_BUILD
        const bool found = true;
#else
        const bool found = c.found;
#endif
        EXPECT_EQ(run.status, found ? 0 : 1) << run.output;
        if (!found) {
            EXPECT_NE(run.output.find((root / "bin" / "assets").string()), std::string::npos) << run.output;
            EXPECT_NE(run.output.find((root / "share" / "hangets" / "assets").string()), std::string::npos)
                << run.output;
        }
    }
}

TEST_F(CommandLine, DamagedSaveFileIsKeptAsideAndTheGameStillRuns) {
    std::ofstream(dir / "data" / "store.txt") << "this is not a store\n\x01\x02";
    const GameRun run = runGame("--headless --frames 5 " + data());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("damaged"), std::string::npos) << run.output;
    bool backup = false;
    for (const auto& entry : fs::directory_iterator(dir / "data"))
        if (entry.path().filename().string().rfind("store.txt.damaged-", 0) == 0) {
            backup = true;
            EXPECT_EQ(readAll(entry.path()).rfind("this is not a store", 0), 0u);
        }
    EXPECT_TRUE(backup);
    // The game wrote a fresh store with the defaults.
    EXPECT_NE(readAll(dir / "data" / "store.txt").find("soundEnabled"), std::string::npos);
}

}  // namespace
