// The game binary as a user runs it: headless, with scripted input, bad flags and a
// damaged save file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/HvLevelHelper.h"
#include "storage/UserDefault.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. A status of -1 means that the pipe could not be opened
// or the shell did not exit normally, so it matches none of the exit codes 0, 1 and 2 that the
// tests expect.
struct GameRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

const std::string kSourceAssets = std::string(HANGETS_SOURCE_DIR) + "/assets";

// Paths here are the test's own temporary files; nothing comes from outside. `env` goes
// before the program (variable settings for the shell); by default the game is pointed at
// this tree's assets, as an installed game finds its own.
GameRun runCommand(const std::string& command) {
    GameRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

GameRun runGame(const std::string& args, const std::string& env = "HANGETS_ASSETS='" + kSourceAssets + "'",
                const std::string& binary = HANGETS_GAME_BINARY) {
    return runCommand("env " + env + " '" + binary + "' " + args);
}

// A file that can't be opened gives an empty string, so a search in the result fails as an
// ordinary expectation instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives a test its own temporary folder, named after the process and the test, so tests running
// side by side don't share save data. The game gets the data folder inside it through data(),
// which must be part of the arguments of a run that may write a store.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hangets-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same number would bring in an old store, so
        // it goes first.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string data() const { return "--data-dir " + (dir / "data").string(); }
    fs::path dir;
};

TEST_F(CommandLine, ScriptedShotIsCountedInTheDumpedState) {
    // A script line is a frame number, an action and a position. Here the press on frame 10, the
    // drag on 20 and the release on 30 make one shot, and the run goes on to frame 90 before the
    // state is dumped.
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
    for (const char* args :
         {"--bogus", "--level 31", "--size 10x10", "--frames", "--script /nonexistent/run.txt", "--lang de"}) {
        const GameRun run = runGame(std::string("--headless ") + args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.output;
    }
    EXPECT_NE(runGame("--bogus").output.find("Usage:"), std::string::npos);
    const GameRun help = runGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--dump-state"), std::string::npos);
    EXPECT_EQ(runGame("--version").output.rfind("hangets ", 0), 0u);
}

// Where the state goes is checked before the run: a run is never played through only to
// fail at its end, hang on a FIFO, or overwrite the store or the script with JSON.
TEST_F(CommandLine, AStateDumpTargetIsCheckedBeforeTheRun) {
    const fs::path store = dir / "data" / "store.txt";
    ASSERT_EQ(runGame("--headless --frames 2 " + data()).status, 0);
    const std::string stored = readAll(store);
    std::ofstream(dir / "run.txt") << "10 down 600 200\n11 up 600 200\n";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink(store, dir / "link-to-store");
    fs::create_directories(dir / "folder");
    struct Case {
        std::string target;
        const char* says;
        std::string extra = "";
    };
    const Case cases[] = {
        {(dir / "no" / "state.json").string(), "does not exist"},
        {(dir / "run.txt" / "state.json").string(), "is not a folder"},
        {"/dev/full", "is a device"},
        {(dir / "fifo").string(), "is a FIFO"},
        {(dir / "folder").string(), "is a folder"},
        {store.string(), "which the run needs"},
        {(dir / "link-to-store").string(), "which the run needs"},
        {(dir / "data" / "." / "store.txt").string(), "which the run needs"},
        {(dir / "run.txt").string(), "which the run needs", " --script " + (dir / "run.txt").string()},
        {(dir / "data" / "store.txt.lock").string(), "kept beside the store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const GameRun run = runGame("--headless --frames 2 " + data() + c.extra + " --dump-state " + c.target);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("--dump-state " + c.target + ": "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(dir.string() + "/data/\n"), std::string::npos) << "the game started: " << run.output;
    }
    EXPECT_EQ(readAll(store), stored);
    EXPECT_EQ(readAll(dir / "run.txt"), "10 down 600 200\n11 up 600 200\n");
    // A new file and an old one are fine.
    for (int i = 0; i < 2; ++i) {
        const GameRun run =
            runGame("--headless --frames 2 " + data() + " --dump-state " + (dir / "state.json").string());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(readAll(dir / "state.json").find("\"frames\": 2"), std::string::npos);
    }
}

TEST_F(CommandLine, AScriptMustBeARegularReadableFileOfWholeLines) {
    // Four good fields and a fifth that is no number. The fifth is the finger number, which may be
    // left out, as the scripted shot above does.
    std::ofstream(dir / "junk.txt") << "10 down 1 1 garbage\n";
    struct Case {
        std::string script;
        const char* message;
    };
    // /dev/null can be opened and reads as an empty file, so it has to be refused for its type and
    // not for its content.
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
    // Three ways to name the same empty folder: the flag with a space, the flag with an equals
    // sign, and the variable. "-u" tells env to drop the variable, so a value from the tester's
    // own shell can't leak in.
    const struct {
        std::string args, env;
    } cases[] = {
        {"--assets " + empty, "-u HANGETS_ASSETS"},
        {"--assets=" + empty, "HANGETS_ASSETS='" + kSourceAssets + "'"},  // the option wins
        {"", "HANGETS_ASSETS='" + empty + "'"},
    };
    for (const auto& c : cases) {
        // There is no --headless here, since the test is about stopping before a window opens. The
        // offscreen driver keeps a run that gets too far from needing a display.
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
    // The link's name has a space and isn't "assets", so the folder must be recognised by
    // something other than its name.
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
        // The cases share one root, so links from the previous case must go. remove_all deletes a
        // symbolic link itself and does not follow it, which leaves the source assets alone.
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::copy_file(HANGETS_GAME_BINARY, root / "bin" / "hangets");
        if (*c.layout) {
            fs::create_directories((root / c.layout).parent_path());
            fs::create_directory_symlink(kSourceAssets, root / c.layout);
        }
        // "-C" makes env change the working directory to dir, which is not the copy's folder, so
        // assets found there were looked up from the program's own place.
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
    // The part of the backup's name after the prefix isn't fixed, so the folder is searched. The
    // backup must still begin with the damaged text.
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

namespace {

// Without a display SDL would draw into memory, unseen, until killed: the game says so and
// stops before its first frame, unless that driver is asked for.
TEST_F(CommandLine, WithoutADisplayTheGameSaysSoAndExitsWithOne) {
    const std::string noDisplay =
        "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
        "HANGETS_ASSETS='" +
        kSourceAssets + "'";
    const GameRun run = runGame("--frames 600 " + data() + " --dump-state " + (dir / "state.json").string(), noDisplay);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "state.json"));  // no frame, no end of a run
    // Mesa's drivers leave allocations behind that a sanitizer build would report.
    const GameRun asked =
        runGame("--frames 3 " + data(), noDisplay + " SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(asked.status, 0) << asked.output;
}

// The data folder comes from the XDG rules only: an empty or relative XDG_DATA_HOME is
// ignored, and nothing is ever written under the folder the game was started from or at the
// root of the file system.
TEST_F(CommandLine, TheDataFolderFollowsTheXdgRules) {
    const fs::path home = dir / "home", cwd = dir / "cwd", xdg = dir / "xdg";
    const fs::path inHome = home / ".local" / "share" / "hangets" / "hangets" / "store.txt";
    struct Case {
        std::string env;
        fs::path store;
    };
    const bool rootFolderThere = fs::exists("/hangets");  // what an empty XDG_DATA_HOME once made
    const Case cases[] = {
        {"XDG_DATA_HOME='" + xdg.string() + "' HOME='" + home.string() + "'",
         xdg / "hangets" / "hangets" / "store.txt"},
        {"XDG_DATA_HOME= HOME='" + home.string() + "'", inHome},
        {"XDG_DATA_HOME=relative HOME='" + home.string() + "'", inHome},
        {"XDG_DATA_HOME=./x/.. HOME='" + home.string() + "'", inHome},
        {"-u XDG_DATA_HOME HOME='" + home.string() + "'", inHome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        fs::remove_all(home);
        fs::remove_all(xdg);
        fs::remove_all(cwd);
        fs::create_directories(cwd);
        const GameRun run = runCommand("cd '" + cwd.string() + "' && env " + c.env + " HANGETS_ASSETS='" +
                                       kSourceAssets + "' '" + HANGETS_GAME_BINARY + "' --headless --frames 2");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(c.store)) << run.output;
        EXPECT_TRUE(fs::is_empty(cwd)) << run.output;
    }
    if (!rootFolderThere) {
        EXPECT_FALSE(fs::exists("/hangets"));
        fs::remove_all("/hangets");
    }
}

// With no home at all (HOME unset and no entry in the password database) the game plays,
// says it cannot save, and ends with status 1, writing nothing anywhere.
TEST_F(CommandLine, WithNoHomeTheGamePlaysWithoutSavingAndExitsWithOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user the password database does not know";
    const fs::path cwd = dir / "cwd";
    fs::create_directories(cwd);
    fs::permissions(dir, fs::perms::all);
    fs::permissions(cwd, fs::perms::all);
    for (const char* xdg : {"-u XDG_DATA_HOME", "XDG_DATA_HOME=", "XDG_DATA_HOME=rel"}) {
        SCOPED_TRACE(xdg);
        const GameRun run = runCommand("cd '" + cwd.string() + "' && env -u HOME " + xdg + " HANGETS_ASSETS='" +
                                       kSourceAssets + "' setpriv --reuid=54321 --regid=54321 --clear-groups '" +
                                       HANGETS_GAME_BINARY + "' --headless --frames 30");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("no data folder"), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_empty(cwd)) << run.output;
    }
    EXPECT_FALSE(fs::exists("/hangets"));
    EXPECT_FALSE(fs::exists("/.local/share/hangets"));
}

// A run whose saves failed ends with status 1 and says so.
TEST_F(CommandLine, ARunWhoseSavesFailedExitsWithOne) {
    const fs::path readOnly = dir / "readonly";
    fs::create_directories(readOnly);
    fs::permissions(dir, fs::perms::all);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const GameRun run = runCommand("env HANGETS_ASSETS='" + kSourceAssets + "' " + user + "'" + HANGETS_GAME_BINARY +
                                   "' --headless --frames 5 --data-dir '" + readOnly.string() + "'");
    fs::permissions(readOnly, fs::perms::owner_all);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot save store " + (readOnly / "store.txt").string()), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
}

// A data folder so long that the files saved beside the store would not fit is refused at
// once, instead of failing every save.
TEST_F(CommandLine, ADataFolderTooLongForTheStoresFilesIsRefused) {
    fs::path longDir = dir;
    while (longDir.string().size() < 4060) longDir /= std::string(200, 'd');
    longDir = longDir.string().substr(0, 4060);
    const GameRun run = runGame("--headless --frames 2 --data-dir " + longDir.string());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("bytes long"), std::string::npos) << run.output;
    // The longest that works: the store's path and the longest name made beside it fit.
    const size_t longest = 4095 - eng::UserDefault::kLongestSuffix - std::string("/store.txt").size();
    fs::path fits = dir;
    while (fits.string().size() < longest) fits /= std::string(200, 'f');
    fits = fits.string().substr(0, longest);
    const GameRun works = runGame("--headless --frames 2 --data-dir " + fits.string());
    EXPECT_EQ(works.status, 0) << works.output;
    EXPECT_TRUE(fs::exists(fits / "store.txt"));
}

}  // namespace

namespace {

// The state of a run with the keys that name the level and the progress taken out: what is
// left is how the play went.
std::string playOnly(std::string state) {
    for (const char* key : {"\"lastUnlockedLevel\": ", "\"level\": ", "\"custom\": "}) {
        const size_t at = state.find(key);
        if (at == std::string::npos) continue;
        const size_t end = state.find(", ", at);
        state.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    return state;
}

// The text of a key's value in a state dump ("3" for "lastUnlockedLevel": 3).
std::string valueOf(const std::string& state, const std::string& key) {
    const std::string quoted = "\"" + key + "\": ";
    const size_t at = state.find(quoted);
    if (at == std::string::npos) return "";
    const size_t from = at + quoted.size();
    return state.substr(from, state.find_first_of(",}", from) - from);
}

}  // namespace

// The language: Chinese on a fresh start whatever the system's locale says, --lang for one
// run only, and the pause window's switch kept for the next start.
TEST_F(CommandLine, TheLanguageIsChineseUntilChosenAndAFlagLastsOneRun) {
    const std::string english =
        "LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 LANGUAGE=en HANGETS_ASSETS='" + kSourceAssets + "'";
    // Opens the pause window and taps its third switch (centre 0.1 of the width right of the
    // middle, 0.68 of the height up at 1280x720).
    std::ofstream(dir / "switch.txt") << "30 key back\n40 down 769.6 489.6\n41 up 769.6 489.6\n";
    const std::string switchScript = " --level 1 --script " + (dir / "switch.txt").string();
    struct Step {
        const char* name;
        std::string args;
        const char* lang;
    };
    const Step steps[] = {
        {"fresh start", "", "\"zh\""},          {"--lang en", " --lang en", "\"en\""},
        {"after a --lang run", "", "\"zh\""},   {"the switch", switchScript, "\"en\""},
        {"after the switch", "", "\"en\""},     {"--lang zh over a stored en", " --lang=zh", "\"zh\""},
        {"still the stored en", "", "\"en\""},  {"the switch back", switchScript, "\"zh\""},
        {"after switching back", "", "\"zh\""},
    };
    for (const Step& step : steps) {
        const GameRun run = runGame("--headless --frames 60 --size 1280x720 " + data() + step.args + " --dump-state " +
                                        (dir / "state.json").string(),
                                    english);
        ASSERT_EQ(run.status, 0) << step.name << "\n" << run.output;
        EXPECT_EQ(valueOf(readAll(dir / "state.json"), "lang"), step.lang) << step.name;
    }
    const GameRun help = runGame("--help");
    EXPECT_NE(help.output.find("--lang zh|en"), std::string::npos) << help.output;
    const GameRun bad = runGame("--headless --frames 2 " + data() + " --lang de");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--lang: 'de' is no language (zh or en)"), std::string::npos) << bad.output;
}

// A level file is judged before anything opens: without a display a window would fail with 1,
// so a 2 shows that the file was refused first, with the reason.
TEST_F(CommandLine, ALevelFileThatCannotBePlayedIsRefusedBeforeAWindowOpens) {
    const std::string noDisplay =
        "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HANGETS_ASSETS='" + kSourceAssets + "'";
    std::ofstream(dir / "nocannon.xml") << "<level arrows='3' savedMenNeeded='1'><hangman x='0.5' y='0.5'/></level>";
    std::ofstream(dir / "nomen.xml") << "<level arrows='3' savedMenNeeded='0'><bow x='0.5' y='0.5'/>"
                                        "<hangman x='0.5' y='0.5'/></level>";
    std::ofstream(dir / "broken.xml") << "<level arrows='3'";
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--level-file " + (dir / "missing.xml").string(), "cannot read level file"},
        {"--level-file " + dir.string(), "it is a directory"},
        {"--level-file " + (dir / "broken.xml").string(), "not well-formed XML"},
        {"--level-file " + (dir / "nocannon.xml").string(), "no \"bow\", a level needs exactly one cannon"},
        {"--level-file " + (dir / "nomen.xml").string(), "\"savedMenNeeded\" is 0, must be 1 to the level's 1"},
        {"--level 2 --level-file " + (dir / "nomen.xml").string(), "--level and --level-file both name a level"},
        {"--level-file=", "needs a file name"},
    };
    for (const auto& c : cases) {
        const GameRun run = runGame("--frames 3 " + data() + " " + c.args, noDisplay);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
        EXPECT_EQ(run.output.find("no display"), std::string::npos) << c.args << "\n" << run.output;
    }
    EXPECT_NE(runGame("--help").output.find("--level-file FILE"), std::string::npos);
}

// --edit-view shows a level file as the page's editor does: any level the reader builds, standing
// still; one the reader refuses, and a built-in level, are refused with 2.
TEST_F(CommandLine, TheEditViewShowsAnyReadableLevelStandingStill) {
    std::ofstream(dir / "nocannon.xml") << "<level arrows='3' savedMenNeeded='1'><hangman x='0.5' y='0.5'/></level>";
    std::ofstream(dir / "broken.xml") << "<level arrows='3'";
    const std::string state = (dir / "edit.json").string();
    const GameRun shown = runGame("--headless --frames 120 " + data() + " --edit-view --level-file " +
                                  (dir / "nocannon.xml").string() + " --dump-state " + state);
    ASSERT_EQ(shown.status, 0) << shown.output;
    const std::string dump = readAll(state);
    EXPECT_EQ(valueOf(dump, "editView"), "true") << dump;
    EXPECT_EQ(valueOf(dump, "steps"), "0") << dump;  // 120 frames, and not one step of play
    EXPECT_EQ(valueOf(dump, "window"), "\"none\"") << dump;
    const struct {
        std::string args;
        const char* says;
    } refused[] = {
        {"--edit-view --level-file " + (dir / "broken.xml").string(), "cannot be read: not well-formed XML"},
        {"--edit-view --level 2", "--edit-view shows a --level-file level"},
    };
    for (const auto& c : refused) {
        const GameRun run = runGame("--headless --frames 3 " + data() + " " + c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
    }
}

// Each built-in level written out as a file plays as the built-in one: its stored plan, fired
// as touches, ends both in the same state (the same window, men and score), and the file's run
// leaves the progress as a fresh start has it and keeps no best score. Where node is at hand the
// file played is the one a page link brings: the level packed by web/level_link.mjs and
// unpacked again as the page does, byte for byte the level's text.
TEST_F(CommandLine, EveryBuiltInLevelAsAFilePlaysAsTheBuiltInOne) {
#ifdef HANGETS_NODE
    const std::string linkTool = std::string("'") + HANGETS_NODE + "' '" + HANGETS_SOURCE_DIR + "/web/level_link.mjs' ";
    std::vector<size_t> linkSizes;
#endif
    const GameRun fresh = runGame("--headless --frames 1 --data-dir " + (dir / "fresh").string() + " --dump-state " +
                                  (dir / "fresh.json").string());
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    const std::string unlocked = valueOf(readAll(dir / "fresh.json"), "lastUnlockedLevel");
    ASSERT_FALSE(unlocked.empty());
    int won = 0;
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
        const std::string number = std::to_string(i + 1);
        fs::path file = dir / ("level_" + number + ".xml");
        std::ofstream(file) << HvLevelHelper::getLevelString(i);
#ifdef HANGETS_NODE
        {
            GameRun link = runCommand(linkTool + "'" + file.string() + "'");
            ASSERT_EQ(link.status, 0) << link.output;
            while (!link.output.empty() && link.output.back() == '\n') link.output.pop_back();
            ASSERT_EQ(link.output.rfind("#level=", 0), 0u) << link.output;
            ASSERT_EQ(
                link.output.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 7),
                std::string::npos)
                << "level " << number << ": " << link.output;
            linkSizes.push_back(link.output.size());
            file = dir / ("linked_" + number + ".xml");
            const GameRun unpacked = runCommand(linkTool + "--decode '" + link.output + "' > '" + file.string() + "'");
            ASSERT_EQ(unpacked.status, 0) << unpacked.output;
            ASSERT_EQ(readAll(file), HvLevelHelper::getLevelString(i)) << "level " << number;
        }
#endif
        // Where the launcher stands on this screen, for the touches that aim it.
        const GameRun where =
            runGame("--headless --frames 1 --data-dir " + (dir / "where").string() + " --level-file " + file.string() +
                    " --dump-state " + (dir / "where.json").string());
        ASSERT_EQ(where.status, 0) << where.output;
        const std::string whereState = readAll(dir / "where.json");
        const size_t at = whereState.find("\"launcher\": [");
        ASSERT_NE(at, std::string::npos) << whereState;
        float lx = 0, ly = 0;
        ASSERT_EQ(std::sscanf(whereState.c_str() + at, "\"launcher\": [%f, %f", &lx, &ly), 2) << whereState;
        // The stored plan as touches: a shot's finger at its angle, as far from the launcher as
        // its drag's power reaches on a 720-pixel-high screen beyond the aiming arrow's 80 pixels.
        std::ifstream plan(std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans/level_" + (i < 9 ? "0" : "") + number +
                           ".plan");
        ASSERT_TRUE(plan) << "level " << number;
        // Only the shots up to the plan's win: a later touch would land on the end window's buttons.
        std::ofstream script(dir / "run.txt");
        int wonAt = 1 << 30;
        for (std::string line; std::getline(plan, line);) {
            int frame = 0;
            float angle = 0, drag = 0;
            if (const size_t w = line.find("won at frame "); line[0] == '#' && w != std::string::npos)
                wonAt = std::atoi(line.c_str() + w + 13);
            if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%d %f %f", &frame, &angle, &drag) != 3 ||
                frame > wonAt)
                continue;
            const double power = std::min(1.0, std::max(0.3, (drag - 80.0) / 144.0));
            const double length = power * 720 * 0.3 + 80, radians = angle * 3.14159265358979323846 / 180;
            char touch[120];
            std::snprintf(touch, sizeof touch, "%.3f %.3f", lx + length * std::cos(radians),
                          ly + length * std::sin(radians));
            script << frame << " down " << touch << "\n" << frame << " up " << touch << "\n";
        }
        script.close();
        std::string states[2];
        for (int custom = 0; custom < 2; ++custom) {
            const fs::path data = dir / ("data" + std::to_string(custom) + "-" + number);
            const std::string level = custom ? "--level-file " + file.string() : "--level " + number;
            const GameRun run =
                runGame("--headless --frames 2700 --seed 1 --data-dir " + data.string() + " " + level + " --script " +
                        (dir / "run.txt").string() + " --dump-state " + (dir / "state.json").string());
            ASSERT_EQ(run.status, 0) << level << "\n" << run.output;
            states[custom] = readAll(dir / "state.json");
        }
        EXPECT_EQ(valueOf(states[1], "custom"), "true");
        EXPECT_EQ(valueOf(states[0], "custom"), "false");
        EXPECT_EQ(valueOf(states[1], "lastUnlockedLevel"), unlocked) << "level " << number;
        EXPECT_EQ(readAll(dir / ("data1-" + number) / "store.txt").find("bestScore"), std::string::npos)
            << "level " << number;
        EXPECT_EQ(playOnly(states[1]), playOnly(states[0])) << "level " << number;
        won += valueOf(states[0], "window") == "\"complete\"";
    }
    // Touches land on whole screen positions, a little off the solver's exact aims; the plans
    // are made to forgive that.
    EXPECT_GE(won, 27) << "of the 30 stored plans fired as touches";
    std::printf("[ stored plans that won as touches: %d of 30 ]\n", won);
#ifdef HANGETS_NODE
    std::sort(linkSizes.begin(), linkSizes.end());
    std::printf("[ level links' fragments (#level=...), characters: min %zu, median %.1f, max %zu ]\n",
                linkSizes.front(), (linkSizes[14] + linkSizes[15]) / 2.0, linkSizes.back());
#endif
}
