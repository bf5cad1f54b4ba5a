/*
 * Sends key events into a running level and checks the cannon's angle and power, the shots, the
 * preview dots and how an open window stops it all. The in-process tests enter level index 0
 * through start(), which steps one frame before the first key, then read the bow and the game
 * directly. The last suite works from outside: it turns the stored plan for level 1 into a script
 * of single steps, runs the game binary on it as a child process and searches the dumped state for
 * the result.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "KrAppSettings.h"
#include "game/HvLevelPlan.h"
#include "game/KrGameScene.h"
#include "game/elements/HvArrow.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvWindowManager.h"
#include "support/GameTest.h"

namespace {

using K = eng::KeyCode;

class KeyAimTest : public GameTest {
protected:
    // The window manager is a singleton, so it is released on both sides of a test, inside the
    // base fixture's own set-up and tear-down. A window left open would otherwise carry over and
    // block the keys of the next test.
    void SetUp() override {
        GameTest::SetUp();
        HvWindowManager::releaseInstance();
    }
    void TearDown() override {
        HvWindowManager::releaseInstance();
        GameTest::TearDown();
    }
    KrGame* start() {
        startApp();
        KrGame* game = playLevel(0);
        stepFrames(1);
        return game;
    }
    // Down and up follow each other with no frame between, so the repeat of a held key gets no
    // time to start and each press is exactly one step.
    void press(K code, int times = 1) {
        for (int i = 0; i < times; ++i) {
            key(code, true);
            key(code, false);
        }
    }
    // The aim the cannon holds, as the plans write it: degrees from +x.
    static float aimAngle(const HvBow* bow) { return 90.0f - bow->getRotation(); }
    size_t dots(KrGame* game) {
        size_t n = 0;
        // The comparison adds 1 or 0 per child. Only direct children of the game are looked at.
        for (eng::Node* child : game->getChildren()) n += child->getTag() == 555;  // the dots
        return n;
    }
};

TEST_F(KeyAimTest, ArrowsTurnTheCannonAndSetThePowerAsADragToThatPointWould) {
    KrGame* game = start();
    HvBow* bow = game->getBow();
    // One press is one degree: 30 to the right take the aim from 90 to 60, and the 5 to the left
    // below bring it back to 65.
    press(K::Right, 30);  // from straight up, clockwise
    ASSERT_TRUE(bow->isAiming());
    EXPECT_NEAR(aimAngle(bow), 60.0f, 1e-3f);
    EXPECT_NEAR(bow->getPower(), KrGame::KEY_START_POWER, 1e-3f);
    press(K::Left, 5);
    press(K::Up, 5);
    EXPECT_NEAR(aimAngle(bow), 65.0f, 1e-3f);
    EXPECT_NEAR(bow->getPower(), KrGame::KEY_START_POWER + 5 * KrGame::KEY_POWER_STEP, 1e-3f);
    const b2Vec2 keyed = bow->shotVector();
    EXPECT_NEAR(std::atan2(keyed.y, keyed.x) * 180 / M_PI, 65.0, 1e-3);

    // A finger put where the keys aimed makes the same shot: it takes the aim over.
    const eng::Vec2 at = bow->getParent()->convertToWorldSpace(bow->getPosition());
    // The inverse of a drag: the distance from the bow at which a finger gives this power. With
    // the 65 degree direction it yields the one point that should reproduce the keyed shot.
    const float reach = bow->fingerDistanceForPower(bow->getPower());
    const float a = 65.0f * static_cast<float>(M_PI) / 180;
    touch(eng::PlatformEvent::Type::TouchBegan, at + eng::Vec2(std::cos(a) * reach, std::sin(a) * reach));
    EXPECT_FALSE(game->isAimingByKeys());
    EXPECT_NEAR(bow->shotVector().x, keyed.x, 1e-3f);
    EXPECT_NEAR(bow->shotVector().y, keyed.y, 1e-3f);
}

TEST_F(KeyAimTest, PowerStopsAtItsTwoClamps) {
    KrGame* game = start();
    press(K::Up, 100);
    EXPECT_NEAR(game->getBow()->getPower(), 1.0f, 1e-4f);
    press(K::Down, 100);
    // The bow's own power is compared more loosely than the value the game keeps for the keys,
    // which must sit on the lower clamp to within 1e-4.
    EXPECT_NEAR(game->getBow()->getPower(), 0.3f, 0.01f);
    EXPECT_NEAR(game->getKeyAimPower(), 0.3f, 1e-4f);
}

class KeyFireTest : public KeyAimTest, public ::testing::WithParamInterface<K> {};

TEST_P(KeyFireTest, FiresTheKeyedAimAndAgainWithoutAiming) {
    KrGame* game = start();
    HvBow* bow = game->getBow();
    press(K::Right, 45);
    press(K::Up, 3);
    // Taken before firing, as the reference for the first arrow and for the repeated shot.
    const b2Vec2 aimed = bow->shotVector();
    press(GetParam());
    EXPECT_FALSE(bow->isAiming());
    EXPECT_EQ(game->getShotsFired(), 1);
    stepFrames(1);
    ASSERT_EQ(game->getArrows().size(), 1u);
    const b2Vec2 v = game->getArrows()[0]->getBody()->GetLinearVelocity();
    // The arrow has already moved for a frame, so its direction may differ from the aim by 0.05
    // radians, a little under 3 degrees.
    EXPECT_NEAR(std::atan2(v.y, v.x), std::atan2(aimed.y, aimed.x), 0.05f);

    // Pressed again with no aim in progress it fires the same aim once more.
    press(GetParam());
    EXPECT_EQ(game->getShotsFired(), 2);
    EXPECT_NEAR(aimAngle(bow), 45.0f, 1e-3f);
    EXPECT_NEAR(bow->shotVector().x, aimed.x, 1e-3f);
    EXPECT_NEAR(bow->shotVector().y, aimed.y, 1e-3f);
}

// The suffix must be unique within the suite. A third key added here would also be named "Enter"
// and needs its own case.
INSTANTIATE_TEST_SUITE_P(Keys, KeyFireTest, ::testing::Values(K::Space, K::Enter),
                         [](const auto& info) { return info.param == K::Space ? "Space" : "Enter"; });

TEST_F(KeyAimTest, AHeldArrowRepeatsAfterAShortWaitUntilItIsLetGo) {
    KrGame* game = start();
    HvBow* bow = game->getBow();
    key(K::Left, true);
    EXPECT_NEAR(aimAngle(bow), 91.0f, 1e-3f);
    // The last frame of the wait: still 91 degrees. Each of the next 10 frames then adds a step,
    // which gives 101.
    stepFrames(KrGame::KEY_REPEAT_DELAY - 1);
    EXPECT_NEAR(aimAngle(bow), 91.0f, 1e-3f);  // a press is one step
    stepFrames(10);
    EXPECT_NEAR(aimAngle(bow), 101.0f, 1e-3f);  // then one a frame
    key(K::Left, false);
    stepFrames(10);
    EXPECT_NEAR(aimAngle(bow), 101.0f, 1e-3f);
}

// Held for the same time, the cannon turns as far on a 60 Hz display as on a 144 Hz one.
TEST_F(KeyAimTest, AHeldArrowTurnsAsFastAtAnyDisplayRate) {
    float turned[2] = {};
    const int rates[2] = {60, 144};
    for (int r = 0; r < 2; ++r) {
        KrGame* game = start();
        key(K::Left, true);
        // 60 frames of 1/60 s or 144 frames of 1/144 s, so both holds last one second.
        stepFrames(rates[r], 1.0f / static_cast<float>(rates[r]));  // one second
        key(K::Left, false);
        turned[r] = aimAngle(game->getBow()) - 90.0f;
    }
    // Without a lower bound, two cannons that never turned would agree with each other and pass.
    EXPECT_GT(turned[0], 30.0f);
    // The repeat moves in whole degrees, so the two rates may end one step apart.
    EXPECT_NEAR(turned[1], turned[0], 1.01f);
}

TEST_F(KeyAimTest, AnArmedPreviewShowsTheKeyedAimAndGoesWithTheShot) {
    KrGame* game = start();
    KrAppSettings::instance()->setTrajectoryEnabled(true);
    press(K::Right, 20);
    EXPECT_EQ(dots(game), 45u);
    press(K::Up);
    EXPECT_EQ(dots(game), 45u);  // replaced, never more
    press(K::Space);
    EXPECT_EQ(dots(game), 0u);
    EXPECT_FALSE(KrAppSettings::instance()->isTrajectoryEnabled());
}

TEST_F(KeyAimTest, AWindowDropsTheKeyedAimAndTakesNoKeysWhileOpen) {
    KrGame* game = start();
    HvBow* bow = game->getBow();
    press(K::Right, 10);
    // No release is ever sent for this press, so the game itself has to forget the held key when
    // the window opens.
    key(K::Right, true);  // held when the window opens
    game->pauseByWindow();
    EXPECT_FALSE(bow->isAiming());
    EXPECT_FALSE(game->isAimingByKeys());
    press(K::Left, 3);
    press(K::Space);
    press(K::Enter);
    EXPECT_EQ(game->getShotsFired(), 0);
    EXPECT_FALSE(bow->isAiming());
    game->resumeByWindow();
    // Twice the delay is long enough for a hold that still counted to start repeating and bring
    // the aim back.
    stepFrames(KrGame::KEY_REPEAT_DELAY * 2);
    EXPECT_FALSE(bow->isAiming());  // the held key no longer repeats
}

TEST_F(KeyAimTest, TheBackKeyStillOpensThePauseWindow) {
    KrGame* game = start();
    press(K::Right, 3);
    press(K::Back);
    EXPECT_TRUE(game->isPausedByWindow());
    EXPECT_EQ(game->getShotsFired(), 0);
}

// --- the game binary: a script of keys alone, or of a pad alone, wins level 1

// How a script aims and fires: the keyboard, a pad's d-pad and A, or its left stick and A.
enum class ScriptStyle { Keys, Dpad, Stick };

// The lines that turn (dir > 0: clockwise) or set the power (dir > 0: up) by one step, or fire.
std::string scriptStep(ScriptStyle style, long frame, bool turn, long dir) {
    const std::string f = std::to_string(frame);
    switch (style) {
        case ScriptStyle::Keys:
            return f + " key " + (turn ? (dir > 0 ? "right" : "left") : (dir > 0 ? "up" : "down")) + "\n";
        case ScriptStyle::Dpad:
            return f + " pad dpad-" + (turn ? (dir > 0 ? "right" : "left") : (dir > 0 ? "up" : "down")) + "\n";
        case ScriptStyle::Stick: {
            // Pushed all the way and back to the middle within the frame: one step, as a tap of the d-pad.
            const std::string push = turn ? (dir > 0 ? "1 0" : "-1 0") : (dir > 0 ? "0 1" : "0 -1");
            // Both lines carry the same frame number, so the push is over before a repeat can add
            // a second step.
            return f + " stick left " + push + "\n" + f + " stick left 0 0\n";
        }
    }
    // Reached only by a value outside the three enumerators; each case above returns.
    return "";
}

std::string fireLine(ScriptStyle style, long frame) {
    return std::to_string(frame) + (style == ScriptStyle::Keys ? " key space\n" : " pad a\n");
}

class ScriptedKeysTest : public KeyAimTest, public ::testing::WithParamInterface<std::tuple<ScriptStyle, long>> {};

TEST_P(ScriptedKeysTest, ArrowsAndSpaceAloneWinLevelOne) {
    const auto [style, seed] = GetParam();
    startApp();
    std::ifstream planFile(std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans/level_01.plan");
    std::stringstream planText;
    planText << planFile.rdbuf();
    std::vector<HvPlanShot> plan;
    std::string error;
    ASSERT_TRUE(HvLevelPlan::parse(planText.str(), plan, error)) << error;
    ASSERT_EQ(plan.size(), 1u);

    // From straight up and the starting power, in whole presses: as near the plan as keys go.
    const HvPlanShot& shot = plan.front();
    // The sign gives the direction and the size the number of presses. With one degree a step, a
    // plan angle of 62.4 leaves 27.6, rounded to 28 presses clockwise, so the aim is at most half
    // a step off the plan.
    const long turns = std::lround((90.0f - shot.angle) / KrGame::KEY_TURN_STEP);
    const long ups =
        std::lround((HvLevelPlan::powerForDrag(shot.drag) - KrGame::KEY_START_POWER) / KrGame::KEY_POWER_STEP);
    std::string script = "# keys only\n";
    for (long i = 0; i < std::labs(turns); ++i) script += scriptStep(style, shot.frame, true, turns);
    for (long i = 0; i < std::labs(ups); ++i) script += scriptStep(style, shot.frame, false, ups);
    // Every step shares the shot's frame, so the order of the lines matters: the fire line comes
    // last, after the aim is complete.
    script += fireLine(style, shot.frame);

    namespace fs = std::filesystem;
    // Process id, style and seed make the folder unique, so cases running side by side don't
    // overwrite each other's script or state.
    const fs::path dir =
        fs::temp_directory_path() / ("hangets-keys-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(static_cast<int>(style)) + "-" + std::to_string(seed));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the game starts.
    std::ofstream(dir / "keys.txt") << script;
    const fs::path state = dir / "state.json";
    const std::string command = "env HANGETS_ASSETS='" + std::string(HANGETS_SOURCE_DIR) + "/assets' '" +
                                HANGETS_GAME_BINARY + "' --headless --data-dir '" + (dir / "data").string() +
                                "' --dump-state '" + state.string() + "' --level 1 --seed " + std::to_string(seed) +
                                " --size 640x480 --frames 2400 --script '" + (dir / "keys.txt").string() +
                                "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: the exit code may be read only once
    // WIFEXITED holds. The child's output is discarded, so the command is printed for running by
    // hand.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::ifstream in(state);
    std::stringstream json;
    json << in.rdbuf();
    // A plain text search, so the spacing must match the dump exactly. If the game wrote no state
    // file the text is empty and all three searches fail.
    EXPECT_NE(json.str().find("\"savedLeft\": 0"), std::string::npos) << script << json.str();
    EXPECT_NE(json.str().find("\"window\": \"complete\""), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"shotsFired\": 1"), std::string::npos) << json.str();
    fs::remove_all(dir);
}

// Three styles times three seeds make nine runs, with names such as "DpadSeed2".
INSTANTIATE_TEST_SUITE_P(Seeds, ScriptedKeysTest,
                         ::testing::Combine(::testing::Values(ScriptStyle::Keys, ScriptStyle::Dpad, ScriptStyle::Stick),
                                            ::testing::Values(1L, 2L, 3L)),
                         [](const auto& info) {
                             const ScriptStyle style = std::get<0>(info.param);
                             const char* name = style == ScriptStyle::Keys   ? "Keys"
                                                : style == ScriptStyle::Dpad ? "Dpad"
                                                                             : "Stick";
                             return std::string(name) + "Seed" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
