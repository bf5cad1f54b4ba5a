// A won play, recorded as it is played, shown again: in the game ("回放", with its skip),
// and as a --script for a window of another size, it ends exactly as the play did.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "KrStateDump.h"
#include "KrTexts.h"
#include "PlayScript.h"
#include "Script.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/HvPlayRecording.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "platform/FileUtils.h"
#include "support/UiTest.h"

namespace {

namespace fs = std::filesystem;

// How the frames of a recorded play fall: a display's rate, and a share by which each frame
// is longer or shorter than that (drawn from a fixed sequence), as a busy machine's are.
struct Timing {
    const char* name;
    double rate;
    double jitter;
};

// One play: a level and seed won by the touches at its hint's hand, optionally with arrow
// keys turning the cannon first (held long enough to repeat) so that the keys' path is
// recorded too, or with an aim that the pause window broke off (its finger then lifts and
// fires nothing), which a replay must not fire either.
struct PlayCase {
    int level;  // index
    long seed;
    Timing timing;
    bool keysFirst;
    bool pauseMidAim = false;
};

std::string name(const PlayCase& c) {
    return "Level" + std::to_string(c.level + 1) + "Seed" + std::to_string(c.seed) + c.timing.name +
           (c.keysFirst ? "Keys" : "") + (c.pauseMidAim ? "PauseMidAim" : "");
}

// What a play's end is made of.
struct End {
    bool won = false;
    long winStep = -1;
    int score = -1;
    int savedLeft = -1;
    int shots = -1;
    std::vector<float> health;  // of every man, to the last bit
};

End endOf(const KrGame* game) {
    End e;
    e.won = game->getWinStep() >= 0;
    e.winStep = game->getWinStep();
    e.score = game->getScore();
    e.savedLeft = game->getSavedLeftNum();
    e.shots = game->getShotsFired();
    for (const HvHangedMan* man : game->getHangedMen()) e.health.push_back(man->health());
    return e;
}

void expectSameEnd(const End& a, const End& b) {
    EXPECT_TRUE(a.won);
    EXPECT_EQ(a.won, b.won);
    EXPECT_EQ(a.winStep, b.winStep);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.savedLeft, b.savedLeft);
    EXPECT_EQ(a.shots, b.shots);
    EXPECT_EQ(a.health, b.health);
}

class ReplayTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        eng::FileUtils::instance().addSearchPath("tests/data/plans");
        KrGame::forgetHints();
        eng::Director::instance().setDrawing(false);
    }
    void TearDown() override {
        KrGame::forgetHints();
        UiTest::TearDown();
    }

    float frameTime(const Timing& t) {
        _jitter = _jitter * 6364136223846793005ull + 1442695040888963407ull;
        const double share = (static_cast<double>(_jitter >> 11) / 9007199254740992.0) * 2 - 1;  // -1..1
        return static_cast<float>((1.0 + share * t.jitter) / t.rate);
    }

    // Runs frames until the level-complete window shows (or `frames` have run).
    bool runToCompletion(const Timing& t, int frames) {
        for (int f = 0; f < frames; ++f) {
            stepFrames(1, frameTime(t));
            KrGame* game = KrGame::instance();
            if (game && game->getWinStep() >= 0 && completeWindow()) return true;
        }
        return false;
    }

    static HvLevelCompleteWindow* completeWindow() {
        const auto& windows = HvWindowManager::instance()->windows();
        return windows.empty() ? nullptr : dynamic_cast<HvLevelCompleteWindow*>(windows.back());
    }

    // Wins the level the way a player would: each shot of its hint fired by a finger put down
    // at the hint's hand and lifted a few frames later, once the hint says so.
    KrGame* win(const PlayCase& c) {
        srand48(c.seed);
        KrGame* game = playLevel(c.level);
        EXPECT_TRUE(game->showHint());
        if (c.keysFirst) {
            stepFrames(3, frameTime(c.timing));
            key(eng::KeyCode::Left, true);
            while (game->getStepsTaken() < 3 + KrGame::KEY_REPEAT_DELAY + 6) stepFrames(1, frameTime(c.timing));
            key(eng::KeyCode::Left, false);
            key(eng::KeyCode::Down, true);
            key(eng::KeyCode::Down, false);
        }
        if (c.pauseMidAim) {
            const eng::Vec2 cannon = game->getBow()->getParent()->convertToWorldSpace(game->getBow()->getPosition());
            touch(eng::PlatformEvent::Type::TouchBegan, cannon + eng::Vec2(-200, 40), 3);
            stepFrames(2, frameTime(c.timing));
            touch(eng::PlatformEvent::Type::TouchMoved, cannon + eng::Vec2(-150, 90), 3);
            key(eng::KeyCode::Back, true);
            key(eng::KeyCode::Back, false);  // the pause window opens, the aim is dropped
            stepFrames(20, frameTime(c.timing));
            touch(eng::PlatformEvent::Type::TouchMoved, cannon + eng::Vec2(-100, 90), 3);
            key(eng::KeyCode::Back, true);
            key(eng::KeyCode::Back, false);  // and closes
            stepFrames(20, frameTime(c.timing));
            touch(eng::PlatformEvent::Type::TouchMoved, cannon + eng::Vec2(-90, 100), 3);
            touch(eng::PlatformEvent::Type::TouchEnded, cannon + eng::Vec2(-90, 100), 3);
            EXPECT_EQ(game->getShotsFired(), 0) << "the broken-off aim fired";
            EXPECT_TRUE(HvWindowManager::instance()->windows().empty());
        }
        for (int f = 0; f < 6000 && game->getWinStep() < 0; ++f) {
            const HvPlanShot* shot = game->hintShot();
            if (shot && !game->isHintOffPlan() && game->getStepsTaken() >= shot->frame &&
                (!game->getBow()->isAiming() || game->isAimingByKeys())) {
                const eng::Vec2 at = game->hintTouchPoint();
                touch(eng::PlatformEvent::Type::TouchBegan, at + eng::Vec2(30, -20));
                stepFrames(1, frameTime(c.timing));
                touch(eng::PlatformEvent::Type::TouchMoved, at + eng::Vec2(7, 3));
                touch(eng::PlatformEvent::Type::TouchMoved, at);
                touch(eng::PlatformEvent::Type::TouchEnded, at);
            }
            stepFrames(1, frameTime(c.timing));
        }
        EXPECT_GE(game->getWinStep(), 0) << "the hint's touches did not win " << name(c);
        runToCompletion(c.timing, 10);
        return game;
    }

    uint64_t _jitter = 12345;
};

const Timing k60{"At60Hz", 60, 0};
const Timing k144{"At144Hz", 144, 0};
const Timing kUneven{"Uneven", 90, 0.4};

const PlayCase kPlays[] = {
    {0, 1, k60, false},    {0, 4, k144, true},        {4, 2, k144, false},
    {4, 7, kUneven, true}, {13, 7, k60, false},       {26, 3, kUneven, false},
    {1, 4, k144, false},   {4, 5, k144, false, true}, {13, 2, kUneven, true, true},
};

class ReplayPlayTest : public ReplayTest, public ::testing::WithParamInterface<PlayCase> {};

// "回放" on the complete window replays the play at the usual speed: the same step of the
// win, the same score, the men's health to the last bit; then the window shows again, and
// the progress, the best score and the best play are as the play left them.
TEST_P(ReplayPlayTest, TheCompleteWindowsReplayEndsAsThePlayDidAndRecordsNothing) {
    const PlayCase& c = GetParam();
    KrGame* game = win(c);
    ASSERT_NE(completeWindow(), nullptr);
    const End played = endOf(game);
    const int lastLevel = KrPlayerInfo::instance()->lastLevelIndex();
    const int best = KrPlayerInfo::instance()->bestScore(c.level);
    HvPlayRecording stored;
    ASSERT_TRUE(KrPlayerInfo::instance()->bestPlay(c.level, stored));
    const std::string storedText = stored.toText();
    EXPECT_EQ(stored.score, played.score);
    EXPECT_EQ(stored.winStep, played.winStep);

    eng::MenuItem* replay = completeWindow()->replayButton();
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(buttonText(replay), hangets::texts::kReplay);
    tapNode(replay);
    stepFrames(2);
    KrGame* again = KrGame::instance();
    ASSERT_NE(again, game);
    ASSERT_TRUE(again->isReplaying());
    EXPECT_EQ(again->getSeed(), c.seed);
    EXPECT_EQ(completeWindow(), nullptr);
    ASSERT_NE(again->getSkipButton(), nullptr);
    EXPECT_EQ(buttonText(again->getSkipButton()), hangets::texts::kSkipReplay);
    EXPECT_NE(hangets::stateAsJson(0).find("\"replaying\": true"), std::string::npos);
    // The player's touches and keys do nothing to a replay.
    tap(visible() * 0.5f);
    key(eng::KeyCode::Space, true);
    key(eng::KeyCode::Space, false);

    ASSERT_TRUE(runToCompletion(k60, 8000));
    expectSameEnd(endOf(again), played);
    EXPECT_NE(completeWindow()->replayButton(), nullptr) << "the replay can be shown again";
    EXPECT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), lastLevel);
    EXPECT_EQ(KrPlayerInfo::instance()->bestScore(c.level), best);
    ASSERT_TRUE(KrPlayerInfo::instance()->bestPlay(c.level, stored));
    EXPECT_EQ(stored.toText(), storedText);
}

// The recorded play as a script for windows of other sizes than the one it was played on,
// run by the game's binary headless at 60 frames a second with the command the script names:
// the same end, step for step.
TEST_P(ReplayPlayTest, ItsScriptWinsOnOtherWindowSizesAtTheSameStep) {
    const PlayCase& c = GetParam();
    KrGame* game = win(c);
    const End played = endOf(game);
    const HvPlayRecording* play = KrGame::lastWonPlay();
    ASSERT_NE(play, nullptr);
    const fs::path dir = dataDir() / "script";
    fs::create_directories(dir / "data");
    for (const auto& [w, h] : {std::pair{960, 640}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        PlayScriptTarget target;
        target.width = w;
        target.height = h;
        target.scriptFile = (dir / "play.txt").string();
        const std::string text = scriptForPlay(*play, target);
        std::ofstream(dir / "play.txt") << text;
        // The command is the script's first comment line.
        ASSERT_EQ(text.rfind("# hangets ", 0), 0u) << text;
        const std::string command = text.substr(10, text.find('\n') - 10);
        const fs::path state = dir / "state.json";
        const std::string run = "HANGETS_ASSETS='" HANGETS_SOURCE_DIR "/assets' '" HANGETS_GAME_BINARY "' " + command +
                                " --headless --data-dir '" + (dir / "data").string() + "' --dump-state '" +
                                state.string() + "' 2>&1";
        ASSERT_EQ(std::system(("env " + run + " >/dev/null").c_str()), 0) << run;
        std::ifstream in(state);
        std::stringstream json;
        json << in.rdbuf();
        const std::string s = json.str();
        EXPECT_NE(s.find("\"window\": \"complete\""), std::string::npos) << s;
        EXPECT_NE(s.find("\"winStep\": " + std::to_string(played.winStep) + ","), std::string::npos) << s;
        EXPECT_NE(s.find("\"score\": " + std::to_string(played.score) + ","), std::string::npos) << s;
        EXPECT_NE(s.find("\"savedLeft\": 0,"), std::string::npos) << s;
        EXPECT_NE(s.find("\"layout\": [" + std::to_string(w) + ", " + std::to_string(h) + "]"), std::string::npos) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Plays, ReplayPlayTest, ::testing::ValuesIn(kPlays),
                         [](const auto& info) { return name(info.param); });

// The skip runs the rest of the replay at once: the window comes within a frame or two of
// the press, at the play's own step.
TEST_F(ReplayTest, TheSkipEndsTheReplayAtOnceAtThePlaysStep) {
    KrGame* game = win({4, 3, k60, false});
    const End played = endOf(game);
    tapNode(completeWindow()->replayButton());
    stepFrames(3);
    KrGame* again = KrGame::instance();
    ASSERT_TRUE(again->isReplaying());
    tapNode(again->getSkipButton());
    EXPECT_TRUE(again->isSkippingReplay());
    ASSERT_TRUE(runToCompletion(k60, 3));
    expectSameEnd(endOf(again), played);
    EXPECT_FALSE(again->getSkipButton()->isVisible());
}

// A level from a file: its won play is recorded and replayed like any other ("回放" beside
// "再玩一次"), and its script names --level-file; no best play is kept for it.
TEST_F(ReplayTest, ALevelFromAFileReplaysItsWinAndKeepsNoBestPlay) {
    // The inputs that won level 5, played again on the same level read as a file.
    win({4, 2, k60, false});
    const HvPlayRecording builtIn = *KrGame::lastWonPlay();
    HvPlayRecording bestBefore;
    ASSERT_TRUE(KrPlayerInfo::instance()->bestPlay(4, bestBefore));
    auto level = std::make_shared<HvLevelDefinition>();
    std::string error;
    ASSERT_TRUE(HvLevelHelper::readPlayableLevel(HvLevelHelper::getLevelString(4), *level, &error)) << error;
    KrGame::setNextLevelSeed(builtIn.seed);
    eng::Director::instance().replaceScene(KrGame::scene(level));
    KrGame* game = KrGame::instance();  // built already, its first step in the next frame
    ASSERT_TRUE(game->isCustomLevel());
    ASSERT_EQ(game->getStepsTaken(), 0);
    size_t next = 0;
    for (int f = 0; f < 4000 && !completeWindow(); ++f) {
        for (; next < builtIn.inputs.size() && builtIn.inputs[next].step <= game->getStepsTaken(); ++next) {
            const HvPlayInput& in = builtIn.inputs[next];
            const eng::Vec2 at = game->getGameLayer()->convertToWorldSpace(in.at);
            switch (in.kind) {
                case HvPlayInput::SHOT: game->pinNextShot(in.angle, in.power); break;
                case HvPlayInput::TOUCH_DOWN: touch(eng::PlatformEvent::Type::TouchBegan, at, in.finger); break;
                case HvPlayInput::TOUCH_MOVE: touch(eng::PlatformEvent::Type::TouchMoved, at, in.finger); break;
                case HvPlayInput::TOUCH_UP: touch(eng::PlatformEvent::Type::TouchEnded, at, in.finger); break;
                default: FAIL() << "the play had no keys";
            }
        }
        stepFrames(1);
    }
    ASSERT_NE(completeWindow(), nullptr);
    const End played = endOf(game);
    EXPECT_EQ(played.winStep, builtIn.winStep);
    EXPECT_EQ(played.score, builtIn.score);
    const HvPlayRecording* won = KrGame::lastWonPlay();
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(won->levelIndex, -1);
    EXPECT_EQ(lastWinScript().rfind("# hangets --level-file level.xml --seed " + std::to_string(builtIn.seed), 0), 0u);
    ASSERT_NE(itemWithTag(completeWindow(), HvLevelCompleteWindow::BTN_PLAY_AGAIN), nullptr);
    ASSERT_NE(completeWindow()->replayButton(), nullptr);
    tapNode(completeWindow()->replayButton());
    stepFrames(2);
    ASSERT_TRUE(KrGame::instance()->isReplaying());
    EXPECT_TRUE(KrGame::instance()->isCustomLevel());
    ASSERT_TRUE(runToCompletion(k60, 4000));
    expectSameEnd(endOf(KrGame::instance()), played);
    HvPlayRecording bestAfter;
    ASSERT_TRUE(KrPlayerInfo::instance()->bestPlay(4, bestAfter));
    EXPECT_EQ(bestAfter.toText(), bestBefore.toText());
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
        if (i == 4) continue;
        EXPECT_FALSE(eng::UserDefault::instance().hasKey(KrPlayerInfo::bestPlayKey(i))) << i;
    }
}

// The pause window over a replay stops it where it is; closed, the replay goes on to the
// play's end.
TEST_F(ReplayTest, AReplayPausedGoesOnWhereItStood) {
    KrGame* game = win({13, 7, k60, false});
    const End played = endOf(game);
    tapNode(completeWindow()->replayButton());
    stepFrames(100);
    KrGame* again = KrGame::instance();
    ASSERT_TRUE(again->isReplaying());
    key(eng::KeyCode::Back, true);
    key(eng::KeyCode::Back, false);
    const long steps = again->getStepsTaken();
    stepFrames(200);
    EXPECT_EQ(again->getStepsTaken(), steps);
    key(eng::KeyCode::Back, true);
    key(eng::KeyCode::Back, false);
    ASSERT_TRUE(runToCompletion(k60, 4000));
    expectSameEnd(endOf(again), played);
}

// The moves between a finger's landing and its last position only turned the cannon on the
// screen: a play without them ends the same.
TEST_F(ReplayTest, APlayWithoutItsMovesEndsTheSame) {
    KrGame* game = win({26, 3, kUneven, false});
    const End played = endOf(game);
    const HvPlayRecording full = *KrGame::lastWonPlay();
    const HvPlayRecording thin = full.withoutMoves();
    ASSERT_LT(thin.inputs.size(), full.inputs.size());
    KrGame::startReplay(thin, nullptr);
    ASSERT_TRUE(runToCompletion(k60, 8000));
    expectSameEnd(endOf(KrGame::instance()), played);
}

// A replay aims as the play did, dots and all when the player has the trajectory preview on,
// but uses none of it up: the switch stays on, and no dots stay behind a shot.
TEST_F(ReplayTest, AReplayLeavesThePlayersTrajectorySwitchAlone) {
    win({0, 1, k60, false});
    KrAppSettings::instance()->setTrajectoryEnabled(true);
    tapNode(completeWindow()->replayButton());
    stepFrames(2);
    KrGame* again = KrGame::instance();
    ASSERT_TRUE(again->isReplaying());
    int dotsWhileAiming = 0;
    for (int f = 0; f < 4000 && !completeWindow(); ++f) {
        stepFrames(1);
        int dots = 0;
        for (eng::Node* child : again->getChildren()) dots += child->getTag() == 555;  // the dots
        if (again->getBow()->isAiming())
            dotsWhileAiming = std::max(dotsWhileAiming, dots);
        else
            EXPECT_EQ(dots, 0) << "dots left after a shot at step " << again->getStepsTaken();
    }
    ASSERT_NE(completeWindow(), nullptr);
    EXPECT_GT(dotsWhileAiming, 0);
    EXPECT_TRUE(KrAppSettings::instance()->isTrajectoryEnabled());
}

// A play not won gives no script; a new attempt at the level forgets the last won one.
TEST_F(ReplayTest, OnlyTheRunningLevelsWonPlayHasAScript) {
    playLevel(0);
    stepFrames(30);
    EXPECT_EQ(lastWinScript(), "");
    win({0, 2, k60, false});
    const std::string script = lastWinScript();
    EXPECT_EQ(script.rfind("# hangets --level 1 --seed 2 --size 1280x720 --frame-rate 60 ", 0), 0u) << script;
    ScriptParseResult parsed = parseScript(script);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_FALSE(parsed.events.empty());
    KrGame::restart();
    stepFrames(1);
    EXPECT_EQ(KrGame::lastWonPlay(), nullptr);
    EXPECT_EQ(lastWinScript(), "");
}

// A level's random numbers start from its seed: the generator as srand48 left it, so that
// the solver's and a --seed run's levels play as before; else a fresh seed that replays it.
TEST_F(ReplayTest, ALevelsSeedReplaysItsRandomStart) {
    srand48(77);
    EXPECT_EQ(playLevel(0)->getSeed(), 77);
    stepFrames(1);
    lrand48();  // the generator has moved on: the next level draws a seed of its own
    KrGame* next = playLevel(1);
    stepFrames(1);
    const long seed = next->getSeed();
    std::vector<float> health;
    for (const HvHangedMan* man : next->getHangedMen()) health.push_back(man->health());
    stepFrames(100);
    for (const HvHangedMan* man : next->getHangedMen()) health.push_back(man->getParts().front().first->GetAngle());
    KrGame::setNextLevelSeed(seed);
    KrGame* same = playLevel(1);
    stepFrames(1);
    EXPECT_EQ(same->getSeed(), seed);
    std::vector<float> again;
    for (const HvHangedMan* man : same->getHangedMen()) again.push_back(man->health());
    stepFrames(100);
    for (const HvHangedMan* man : same->getHangedMen()) again.push_back(man->getParts().front().first->GetAngle());
    EXPECT_EQ(again, health);
}

struct GameRun {
    int status = -1;
    std::string output;
};

GameRun runGame(const std::string& args) {
    GameRun run;
    const std::string command =
        "env HANGETS_ASSETS='" HANGETS_SOURCE_DIR "/assets' '" HANGETS_GAME_BINARY "' " + args + " 2>&1";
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

// The best play kept by a won level, exported by the command line and played with the command
// its first line names, wins the level at the play's step; what cannot be exported says why
// and exits with 2.
TEST_F(ReplayTest, TheExportedBestPlayWinsWithTheCommandItNames) {
    KrGame* game = win({4, 2, k144, true});
    const End played = endOf(game);
    const std::string data = "--data-dir '" + dataDir().string() + "'";
    const fs::path file = dataDir() / "best-5.txt";

    const GameRun exported = runGame(data + " --size 960x640 --export-best 5='" + file.string() + "'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find("level 5: the best play (score " + std::to_string(played.score) + ")"),
              std::string::npos)
        << exported.output;
    const std::string text = readAll(file);
    const std::string command = text.substr(10, text.find('\n') - 10);
    EXPECT_EQ(command.rfind("--level 5 --seed 2 --size 960x640 --frame-rate 60 --frames ", 0), 0u) << command;
    const fs::path state = dataDir() / "state.json";
    fs::create_directories(dataDir() / "other");
    const GameRun played2 = runGame(command + " --headless --data-dir '" + (dataDir() / "other").string() +
                                    "' --dump-state '" + state.string() + "'");
    ASSERT_EQ(played2.status, 0) << played2.output;
    const std::string json = readAll(state);
    EXPECT_NE(json.find("\"window\": \"complete\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"winStep\": " + std::to_string(played.winStep) + ","), std::string::npos) << json;
    EXPECT_NE(json.find("\"score\": " + std::to_string(played.score) + ","), std::string::npos) << json;

    struct Bad {
        std::string args;
        std::string says;
    };
    const Bad bad[] = {
        {data + " --export-best 6='" + file.string() + "'", "level 6 has no best play kept in "},
        {data + " --export-best 5='" + (dataDir() / "no-such-folder" / "x.txt").string() + "'", "--export-best 5="},
        {data + " --export-best 5='" + (dataDir() / "store.txt").string() + "'", "--export-best 5="},
        {data + " --export-best 0=x.txt", "--export-best: level '0' is out of range (1..30)"},
        {data + " --export-best 31=x.txt", "--export-best: level '31' is out of range (1..30)"},
        {data + " --export-best x=x.txt", "is not LEVEL=FILE"},
        {data + " --export-best 5", "is not LEVEL=FILE"},
        {data + " --export-best 5=", "is not LEVEL=FILE"},
    };
    const std::string storeBefore = readAll(dataDir() / "store.txt");
    for (const Bad& b : bad) {
        const GameRun run = runGame(b.args);
        EXPECT_EQ(run.status, 2) << b.args << "\n" << run.output;
        EXPECT_NE(run.output.find(b.says), std::string::npos) << b.args << "\n" << run.output;
    }
    EXPECT_EQ(readAll(dataDir() / "store.txt"), storeBefore) << "a failed export changes no progress";
}

// --- the recording's text, as the store keeps it

HvPlayRecording samplePlay(int level, int score) {
    HvPlayRecording play;
    play.levelIndex = level;
    play.seed = 2147483647;
    play.won = true;
    play.score = score;
    play.winStep = 400;
    play.saved = 2;
    auto add = [&](long step, HvPlayInput::Kind kind) -> HvPlayInput& {
        play.inputs.push_back(HvPlayInput{});
        play.inputs.back().step = step;
        play.inputs.back().kind = kind;
        return play.inputs.back();
    };
    add(3, HvPlayInput::TOUCH_DOWN).at = eng::Vec2(320.5f, 10.25f);
    HvPlayInput& move = add(3, HvPlayInput::TOUCH_MOVE);
    move.finger = 2;
    move.at = eng::Vec2(-12.5f, 479.9f);
    HvPlayInput& shot = add(9, HvPlayInput::SHOT);
    shot.angle = 2.66180158f;
    shot.power = 0.444444448f;
    add(9, HvPlayInput::TOUCH_UP).at = eng::Vec2(1, 2);
    add(20, HvPlayInput::KEY_DOWN).key = eng::KeyCode::Left;
    add(45, HvPlayInput::KEY_UP).key = eng::KeyCode::Left;
    add(45, HvPlayInput::KEY_DOWN).key = eng::KeyCode::Enter;
    add(46, HvPlayInput::TOUCH_CANCEL).finger = 1;
    return play;
}

TEST(PlayRecordingText, ReadsBackEveryFieldAndHasNoCharacterTheStoreEscapes) {
    const HvPlayRecording play = samplePlay(4, 5144);
    const std::string text = play.toText();
    EXPECT_EQ(text.find_first_of(" \t\n\r\\"), std::string::npos) << text;
    HvPlayRecording back;
    std::string error;
    ASSERT_TRUE(HvPlayRecording::fromText(text, back, &error)) << error;
    EXPECT_EQ(back.toText(), text);
    EXPECT_EQ(back.seed, play.seed);
    ASSERT_EQ(back.inputs.size(), play.inputs.size());
    for (size_t i = 0; i < play.inputs.size(); ++i) {
        const HvPlayInput& a = play.inputs[i];
        const HvPlayInput& b = back.inputs[i];
        EXPECT_EQ(a.step, b.step);
        EXPECT_EQ(a.kind, b.kind);
        if (a.kind == HvPlayInput::SHOT) {
            EXPECT_EQ(a.angle, b.angle);  // to the last bit
            EXPECT_EQ(a.power, b.power);
        } else if (a.kind == HvPlayInput::KEY_DOWN || a.kind == HvPlayInput::KEY_UP) {
            EXPECT_EQ(a.key, b.key);
        } else {
            EXPECT_EQ(a.finger, b.finger);
            EXPECT_NEAR(a.at.x, b.at.x, 0.051f);  // a tenth of a design pixel
            EXPECT_NEAR(a.at.y, b.at.y, 0.051f);
        }
    }
}

TEST(PlayRecordingText, RefusesWhatItDidNotWriteAndKeepsTheTarget) {
    const std::string good = samplePlay(0, 100).toText();
    const std::string cases[] = {
        "",
        "play2;0;1;1;100;400;2",
        "play1;0;1;1;100;400",
        "play1;x;1;1;100;400;2",
        "play1;-2;1;1;100;400;2",
        "play1;0;-1;1;100;400;2",
        "play1;0;1;2;100;400;2",
        "play1;0;1;1;100;400;2;3,d,0,1",
        "play1;0;1;1;100;400;2;-3,d,0,1,2",
        "play1;0;1;1;100;400;2;3,z,0,1,2",
        "play1;0;1;1;100;400;2;3,k,Q",
        "play1;0;1;1;100;400;2;3,s,1",
        "play1;0;1;1;100;400;2;3,s,nan,1",
        "play1;0;1;1;100;400;2;3,d,-1,1,2",
        good + ";",
        good.substr(0, good.size() - 3),
    };
    for (const std::string& text : cases) {
        HvPlayRecording out = samplePlay(7, 1);
        std::string error;
        EXPECT_FALSE(HvPlayRecording::fromText(text, out, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(out.levelIndex, 7) << text;
    }
}

// --- the best play kept with the progress

class BestPlayTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        KrPlayerInfo::releaseInstance();
        KrPlayerInfo::instance()->init();
    }
    void TearDown() override {
        KrPlayerInfo::releaseInstance();
        HeadlessTest::TearDown();
    }
    // A new run of the program: the store read again from its file.
    static KrPlayerInfo* restart() {
        eng::UserDefault& store = eng::UserDefault::instance();
        store.setFilePath(store.filePath());
        KrPlayerInfo::releaseInstance();
        KrPlayerInfo::instance()->init();
        return KrPlayerInfo::instance();
    }
};

// Plays of one level won one after another (each with inputs of its own): the kept one is
// the best score so far, an equal score keeps the earlier play, and every run sees it.
TEST_F(BestPlayTest, KeepsTheHighestScoreTheEarlierOfEqualOnesAcrossRestarts) {
    struct Won {
        int score;
        int kept;  // the score of the play kept after it
    };
    const Won plays[] = {{3000, 3000}, {2500, 3000}, {3000, 3000}, {4100, 4100}, {0, 4100}};
    std::string keptText;
    for (size_t i = 0; i < std::size(plays); ++i) {
        HvPlayRecording play = samplePlay(5, plays[i].score);
        play.seed = static_cast<long>(i);  // tells the plays apart
        KrPlayerInfo::instance()->recordPlay(5, play);
        if (plays[i].kept == plays[i].score && (keptText.empty() || plays[i].score > plays[i - 1].kept))
            keptText = play.toText();
        HvPlayRecording kept;
        ASSERT_TRUE(restart()->bestPlay(5, kept)) << i;
        EXPECT_EQ(kept.score, plays[i].kept) << i;
        EXPECT_EQ(kept.toText(), keptText) << i;
    }
    HvPlayRecording none;
    EXPECT_FALSE(KrPlayerInfo::instance()->bestPlay(4, none)) << "a level never won has none";
    EXPECT_FALSE(KrPlayerInfo::instance()->bestPlay(-1, none));
    EXPECT_FALSE(KrPlayerInfo::instance()->bestPlay(30, none));
}

// Plays that are not a won play of that level are never kept.
TEST_F(BestPlayTest, KeepsOnlyAWonPlayOfItsOwnLevel) {
    HvPlayRecording lost = samplePlay(2, 9000);
    lost.won = false;
    HvPlayRecording custom = samplePlay(-1, 9000);
    HvPlayRecording other = samplePlay(3, 9000);
    KrPlayerInfo::instance()->recordPlay(2, lost);
    KrPlayerInfo::instance()->recordPlay(2, other);
    KrPlayerInfo::instance()->recordPlay(-1, custom);
    HvPlayRecording kept;
    EXPECT_FALSE(restart()->bestPlay(2, kept));
    EXPECT_FALSE(eng::UserDefault::instance().hasKey(KrPlayerInfo::bestPlayKey(-1)));
}

// Two copies of the game on one store that both won the level: a save keeps the better of
// the play in the file and its own, of equal scores the one saved first.
TEST_F(BestPlayTest, CopiesSavingAtOnceKeepTheBetterPlay) {
    struct Case {
        int theirs, ours, kept;
    };
    const Case cases[] = {{4000, 3000, 4000}, {4000, 5000, 5000}, {4000, 4000, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.theirs) + " then " + std::to_string(c.ours));
        eng::UserDefault::instance().removeKey(KrPlayerInfo::bestPlayKey(6));
        eng::UserDefault::instance().flush();
        restart();  // this copy has read the store: no best play there yet
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            KrPlayerInfo* info = restart();
            HvPlayRecording theirs = samplePlay(6, c.theirs);
            theirs.seed = 1;
            info->recordPlay(6, theirs);
            ::_exit(eng::UserDefault::instance().hasUnsavedChanges() ? 1 : 0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        HvPlayRecording ours = samplePlay(6, c.ours);
        ours.seed = 2;
        KrPlayerInfo::instance()->recordPlay(6, ours);
        HvPlayRecording kept;
        ASSERT_TRUE(restart()->bestPlay(6, kept));
        EXPECT_EQ(kept.score, c.kept);
        EXPECT_EQ(kept.seed, c.kept == c.ours && c.ours != c.theirs ? 2 : 1);
    }
}

// A play too long for the store is kept without its moves, or not at all when even that is
// too long (the best play before it stays).
TEST_F(BestPlayTest, APlayTooLongForTheStoreIsKeptWithoutItsMovesOrNotAtAll) {
    KrPlayerInfo::instance()->recordPlay(8, samplePlay(8, 100));
    HvPlayRecording dragged = samplePlay(8, 200);
    for (long step = 3; step < 3000; ++step) {
        HvPlayInput move;
        move.step = step;
        move.kind = HvPlayInput::TOUCH_MOVE;
        move.at = eng::Vec2(static_cast<float>(step % 640), 100);
        dragged.inputs.insert(dragged.inputs.begin() + 1, move);
    }
    std::sort(dragged.inputs.begin(), dragged.inputs.end(),
              [](const HvPlayInput& a, const HvPlayInput& b) { return a.step < b.step; });
    // The lift is after the drag.
    for (HvPlayInput& in : dragged.inputs)
        if (in.kind != HvPlayInput::TOUCH_MOVE && in.step > 2) in.step += 3000;
    std::stable_sort(dragged.inputs.begin(), dragged.inputs.end(),
                     [](const HvPlayInput& a, const HvPlayInput& b) { return a.step < b.step; });
    ASSERT_GT(dragged.toText().size(), KrPlayerInfo::MAX_PLAY_TEXT);
    KrPlayerInfo::instance()->recordPlay(8, dragged);
    HvPlayRecording kept;
    ASSERT_TRUE(restart()->bestPlay(8, kept));
    EXPECT_EQ(kept.toText(), dragged.withoutMoves().toText());
    EXPECT_LE(kept.toText().size(), KrPlayerInfo::MAX_PLAY_TEXT);

    HvPlayRecording tapped = samplePlay(8, 300);
    for (long step = 50; step < 5000; ++step) {
        HvPlayInput down;
        down.step = step;
        down.kind = HvPlayInput::TOUCH_DOWN;
        tapped.inputs.push_back(down);
        down.kind = HvPlayInput::TOUCH_UP;
        tapped.inputs.push_back(down);
    }
    testing::internal::CaptureStderr();
    KrPlayerInfo::instance()->recordPlay(8, tapped);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the play of level 9 is too long to keep"), std::string::npos) << said;
    ASSERT_TRUE(restart()->bestPlay(8, kept));
    EXPECT_EQ(kept.score, 200);
}

// A stored play that cannot be read (damaged, doctored, of an unknown later format) is said
// once on stderr and counts as none; the progress and the best score are untouched, and the
// next won play takes its place.
TEST_F(BestPlayTest, ABrokenStoredPlayIsIgnoredWithALogLineAndLosesNoProgress) {
    const std::string broken[] = {
        "garbage",
        "play1;0",
        "play9;0;1;1;100;400;2",
        samplePlay(1, 5000).toText(),                // another level's play
        "play1;0;1;0;100;400;2",                     // not won
        samplePlay(0, 5000).toText().substr(0, 40),  // cut short
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        KrPlayerInfo* info = KrPlayerInfo::instance();
        info->onLevelComplete(2);
        info->recordScore(0, 4000);
        // Written over whatever is there, as no copy of the game writes it.
        eng::UserDefault::instance().setKeyMerge(KrPlayerInfo::bestPlayKey(0), nullptr);
        eng::UserDefault::instance().setString(KrPlayerInfo::bestPlayKey(0), text);
        eng::UserDefault::instance().flush();
        info = restart();
        const int lastLevel = info->lastLevelIndex();
        HvPlayRecording kept;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(info->bestPlay(0, kept));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the best play of level 1 is ignored"), std::string::npos) << said;
        EXPECT_EQ(info->lastLevelIndex(), lastLevel);
        EXPECT_EQ(info->bestScore(0), 4000);
        testing::internal::CaptureStderr();
        info->recordPlay(0, samplePlay(0, 10));
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(restart()->bestPlay(0, kept));
        EXPECT_EQ(kept.score, 10);
    }
}

}  // namespace
