// Hints: the game reads the levels' stored plans itself and shows the next shot as a ghost
// aim. Fired by a finger put down where the hint's hand points, at the time the hint says,
// the shots win the level at every seed the plans are proven at.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KrPlayerInfo.h"
#include "KrStateDump.h"
#include "KrTexts.h"
#include "KrUnits.h"
#include "base/Director.h"
#include "game/HvLevelPlan.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvHintView.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvWindowManager.h"
#include "platform/FileUtils.h"
#include "scene/Sprite.h"
#include "solver/HvLevelSolver.h"
#include "support/UiTest.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

namespace {

// --- the plan reader

struct PlanTextCase {
    const char* name;
    const char* text;
    size_t shots;       // when good
    const char* error;  // the start of the message when bad, else null
};

const PlanTextCase kPlanTexts[] = {
    {"Stored", "# level 5: won\n# frame angle drag\n30 152.51 137.6\n120 29.14 130.4\n", 2, nullptr},
    {"CommentsAndBlanksAnywhere", "\n  30 8.13 224.0   # the only shot\n\r\n", 1, nullptr},
    {"NoTrailingNewline", "30 8.13 224.0", 1, nullptr},
    {"Empty", "", 0, nullptr},
    {"TwoFields", "30 8.13\n", 0, "line 1:"},
    {"FourFields", "# c\n30 8.13 224 1\n", 0, "line 2:"},
    {"NotANumber", "30 left 224\n", 0, "line 1:"},
    {"NegativeFrame", "-1 8.13 224\n", 0, "line 1:"},
    {"NoDrag", "30 8.13 0\n", 0, "line 1:"},
    {"OutOfOrder", "120 8 200\n30 8 200\n", 0, "line 2:"},
    {"NotFinite", "30 nan 200\n", 0, "line 1:"},
};

class PlanTextTest : public ::testing::TestWithParam<PlanTextCase> {};

TEST_P(PlanTextTest, ReadsGoodPlansAndNamesTheLineOfABadOne) {
    std::vector<HvPlanShot> shots{{1, 2, 3}};
    std::string error;
    const bool ok = HvLevelPlan::parse(GetParam().text, shots, error);
    if (GetParam().error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
        EXPECT_TRUE(shots.empty());
    } else {
        EXPECT_TRUE(ok) << error;
        EXPECT_EQ(shots.size(), GetParam().shots);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, PlanTextTest, ::testing::ValuesIn(kPlanTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlanText, KeepsEveryFieldOfAShot) {
    std::vector<HvPlanShot> shots;
    std::string error;
    ASSERT_TRUE(HvLevelPlan::parse("30 152.51 137.6\n300 -52.5 224\n", shots, error));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1].frame, 300);
    EXPECT_FLOAT_EQ(shots[1].angle, -52.5f);
    EXPECT_FLOAT_EQ(shots[1].drag, 224.0f);
    EXPECT_EQ(HvLevelPlan::fileName(6), "level_07.plan");
}

// The game's reader and the solver's see the same shots in every stored plan, and the game
// finds a plan for every level through its search paths.
class StoredPlanTest : public HeadlessTest {};

TEST_F(StoredPlanTest, EveryLevelsPlanReadsAsTheSolverWroteIt) {
    eng::FileUtils::instance().addSearchPath("tests/data/plans");
    for (int level = 0; level < 30; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        const std::vector<HvPlanShot> game = HvLevelPlan::load(level);
        std::vector<hvsolver::Shot> solver;
        std::string error;
        ASSERT_TRUE(hvsolver::readPlan(
            std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans/" + hvsolver::planFileName(level), solver, error))
            << error;
        ASSERT_FALSE(game.empty());
        ASSERT_EQ(game.size(), solver.size());
        for (size_t i = 0; i < game.size(); ++i) {
            EXPECT_EQ(game[i].frame, solver[i].frame);
            EXPECT_EQ(game[i].angle, solver[i].angle);
            EXPECT_EQ(game[i].drag, solver[i].drag);
        }
    }
}

// --- hints in play

class HintTest : public UiTest {
protected:
    // The screen the plans were proven on.
    HintTest() : UiTest(eng::Size(640, 480)) {}
    explicit HintTest(eng::Size screen) : UiTest(screen) {}
    void SetUp() override {
        UiTest::SetUp();
        // Where a source tree keeps the plans, as the game's start-up names it.
        eng::FileUtils::instance().addSearchPath("tests/data/plans");
        KrGame::forgetHints();
    }
    void TearDown() override {
        KrGame::forgetHints();
        UiTest::TearDown();
    }
    KrGame* start(int level, long seed) {
        srand48(seed);  // before the men are built: each starts with a random swing
        return playLevel(level);
    }
    HvHintView* hintView(KrGame* game) {
        std::vector<HvHintView*> views = nodesUnder<HvHintView>(game);
        return views.size() == 1 ? views.front() : nullptr;
    }
    // Plays on, firing every shot the hint shows by a finger put down and lifted at its
    // hand, once the hint says it is time; true when the level is won within `frames`.
    bool followHints(KrGame* game, int frames, int* fired) {
        for (int f = 0; f < frames; ++f) {
            const HvPlanShot* shot = game->hintShot();
            if (shot && !game->isHintOffPlan() && game->getStepsTaken() >= shot->frame) {
                const eng::Vec2 at = game->hintTouchPoint();
                EXPECT_EQ(hintView(game)->hand()->getPosition(), at) << "the hand points elsewhere";
                tap(at);
                ++*fired;
            }
            stepFrames(1);
            if (game->getSavedLeftNum() <= 0) return true;
        }
        return false;
    }
};

// Every level: its plan's shots, fired at the hint's hand when the hint says, win at seeds 1 to 10.
class HintWinTest : public HintTest, public ::testing::WithParamInterface<int> {};

TEST_P(HintWinTest, ShotsFiredAtTheHintsHandWinAtEverySeed) {
    eng::Director::instance().setDrawing(false);  // the plays read the scene only
    for (long seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        KrGame* game = start(GetParam(), seed);
        ASSERT_TRUE(game->showHint()) << "level " << GetParam() + 1 << " has no plan";
        int fired = 0;
        EXPECT_TRUE(followHints(game, 2400, &fired));
        // A plan may hold a shot to spare that the win comes before.
        EXPECT_GE(fired, 1);
        EXPECT_LE(fired, static_cast<int>(game->getPlan().size()));
        EXPECT_FALSE(game->isHintOffPlan());
        EXPECT_EQ(game->hintShot(), nullptr) << "a won level shows no hint";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HintWinTest, ::testing::Range(0, 30),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

// On a wide screen the drags and the scene are scaled, the plan's aim is not.
class WideHintTest : public HintTest {
protected:
    WideHintTest() : HintTest(eng::Size(1280, 720)) {}
};

TEST_F(WideHintTest, ShotsFiredAtTheHintsHandWinOnAWideScreenToo) {
    eng::Director::instance().setDrawing(false);
    for (long seed : {1L, 5L}) {
        KrGame* game = start(4, seed);
        ASSERT_TRUE(game->showHint());
        int fired = 0;
        EXPECT_TRUE(followHints(game, 2400, &fired)) << "seed " << seed;
    }
}

// A level won while its hint showed carries the hint's hand on its tile; a later win without
// the hint takes it away. Levels never won with the hint show none.
TEST_F(HintTest, AWinWithTheHintMarksTheLevelsTileUntilAWinWithout) {
    eng::Director::instance().setDrawing(false);
    KrPlayerInfo::releaseInstance();
    KrPlayerInfo::instance()->init();
    HvWindowManager::releaseInstance();
    auto marks = [this] {
        eng::Director::instance().replaceScene(HvLevelSelectScene::scene());
        stepFrames(1);
        auto* select = runningLayer<HvLevelSelectScene>();
        std::string shown;
        for (eng::MenuItem* tile : select ? select->levelButtons() : std::vector<eng::MenuItem*>()) {
            const bool normal = tile->getNormalImage()->getChildByName(HvLevelSelectScene::HINT_MARK_NAME) != nullptr;
            const bool pressed =
                tile->getSelectedImage()->getChildByName(HvLevelSelectScene::HINT_MARK_NAME) != nullptr;
            EXPECT_EQ(normal, pressed) << "tile " << tile->getTag();
            shown += normal ? "H" : ".";
        }
        return shown.substr(0, 4);
    };
    const std::string none = "....";

    KrGame* game = start(0, 1);
    ASSERT_TRUE(game->showHint());
    int fired = 0;
    ASSERT_TRUE(followHints(game, 2400, &fired));
    for (int f = 0; f < 300 && !HvWindowManager::instance()->currentWindow(); ++f) stepFrames(1);
    ASSERT_TRUE(game->isFinished());
    EXPECT_TRUE(KrPlayerInfo::instance()->wonOnlyWithHint(0));
    EXPECT_EQ(marks(), "H...");

    // Level 2 won without the hint: no mark there.
    game = start(1, 1);
    stepFrames(1);
    EXPECT_FALSE(game->isHintShown());
    game->onLevelCompleted();
    EXPECT_EQ(marks(), "H...");

    // Level 1 again, now without the hint (a win forgets that it was asked for).
    game = start(0, 1);
    stepFrames(1);
    EXPECT_FALSE(game->isHintShown());
    game->onLevelCompleted();
    EXPECT_EQ(marks(), none);
    HvWindowManager::releaseInstance();
    KrPlayerInfo::releaseInstance();
}

TEST_F(HintTest, TheGhostIsTheAimOfTheNextShotAndSaysWhenToFireIt) {
    KrGame* game = start(4, 1);
    stepFrames(1);
    EXPECT_EQ(game->hintShot(), nullptr) << "no hint until one is asked for";
    EXPECT_NE(hangets::stateAsJson(0).find("\"hint\": null"), std::string::npos);
    ASSERT_TRUE(game->showHint());
    HvHintView* view = hintView(game);
    ASSERT_NE(view, nullptr);
    const std::vector<HvPlanShot>& plan = game->getPlan();
    ASSERT_GE(plan.size(), 2u);
    EXPECT_EQ(game->hintShot(), &plan[0]);
    EXPECT_EQ(view->dotCount(), 45);
    EXPECT_TRUE(view->hand()->isVisible());
    // The hand sits on the plan's aim, at the finger's distance for its drag.
    const eng::Vec2 launcher = game->getBow()->getParent()->convertToWorldSpace(game->getBow()->getPosition());
    const eng::Vec2 d = game->hintTouchPoint() - launcher;
    EXPECT_NEAR(radiansToDegrees(std::atan2(d.y, d.x)), plan[0].angle, 1e-3);
    EXPECT_NEAR(d.length(), HvLevelPlan::fingerDistance(plan[0].drag), 1e-3);
    // Before its frame the hint counts down; at it, it says to fire.
    char wait[64];
    std::snprintf(wait, sizeof wait, hangets::texts::current().hintWait,
                  (plan[0].frame - game->getStepsTaken()) / 60.0);
    EXPECT_EQ(view->timingLabel()->getString(), wait);
    stepFrames(plan[0].frame - static_cast<int>(game->getStepsTaken()));
    EXPECT_EQ(view->timingLabel()->getString(), hangets::texts::current().hintFire);
    EXPECT_FALSE(view->restartMenu()->isVisible());

    // The shot fired as planned: the hint moves on to the second.
    tap(game->hintTouchPoint());
    stepFrames(1);
    EXPECT_EQ(game->hintShot(), &plan[1]);
    EXPECT_FALSE(game->isHintOffPlan());
    const std::string json = hangets::stateAsJson(0);
    char want[96];
    std::snprintf(want, sizeof want, "\"hint\": {\"frame\": %d, ", plan[1].frame);
    EXPECT_NE(json.find(want), std::string::npos) << json;
    EXPECT_NE(json.find("\"restart\": false"), std::string::npos) << json;
}

TEST_F(HintTest, APlayThatLeftThePlanIsOfferedARestartAndShownTheFirstShot) {
    struct Case {
        const char* name;
        float angleOff, dragFactor;
        int late;  // frames after the plan's frame
    };
    const Case cases[] = {
        {"aimed two degrees off", 2.0f, 1.0f, 0},
        {"fired a fifth stronger", 0.0f, 1.2f, 0},
        {"fired too late", 0.0f, 1.0f, HvLevelPlan::FRAME_SLACK + 1},
        {"not fired in time", 0.0f, 1.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KrGame::forgetHints();
        KrGame* game = start(4, 2);
        ASSERT_TRUE(game->showHint());
        const HvPlanShot first = game->getPlan()[0];
        stepFrames(first.frame + std::max(c.late, 0));
        if (c.late >= 0) {
            const eng::Vec2 launcher = game->getBow()->getParent()->convertToWorldSpace(game->getBow()->getPosition());
            const double a = degreesToRadians(first.angle + c.angleOff);
            const float reach = HvLevelPlan::fingerDistance(first.drag * c.dragFactor);
            tap(launcher + eng::Vec2(reach * static_cast<float>(std::cos(a)), reach * static_cast<float>(std::sin(a))));
        } else {
            stepFrames(HvLevelPlan::FRAME_SLACK + 1);
        }
        stepFrames(1);
        EXPECT_TRUE(game->isHintOffPlan());
        EXPECT_EQ(game->hintShot(), &game->getPlan()[0]);
        HvHintView* view = hintView(game);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->restartMenu()->isVisible());
        EXPECT_NE(hangets::stateAsJson(0).find("\"restart\": true"), std::string::npos);
        // The offered restart starts the level afresh, still with the hint, now on the plan.
        eng::MenuItem* restart = itemWithTag(view->restartMenu(), HvHintView::BTN_RESTART);
        ASSERT_NE(restart, nullptr);
        tapNode(restart);
        stepFrames(1);
        KrGame* again = runningLayer<KrGame>();
        ASSERT_NE(again, game);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->isHintShown());
        EXPECT_FALSE(again->isHintOffPlan());
        EXPECT_EQ(again->hintShot(), &again->getPlan()[0]);
    }
}

TEST_F(HintTest, ShowsByItselfFromTheSecondFailedTryAndFromTheOptionsWindow) {
    // Two tries lost: the third starts with the hint.
    start(0, 1);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        stepFrames(1);
        KrGame* game = runningLayer<KrGame>();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->isHintShown(), attempt == 3) << "try " << attempt;
        if (attempt == 3) break;
        for (HvHangedMan* man : game->getHangedMen()) man->onHit(2.0f);
        stepFrames(200);
        ASSERT_FALSE(HvWindowManager::instance()->windows().empty()) << "the try should be lost";
        eng::MenuItem* restart =
            itemWithTag(HvWindowManager::instance()->windows().back(), HvGameOverWindow::BTN_RESTART);
        ASSERT_NE(restart, nullptr);
        tapNode(restart);
    }
    // Another level, no try lost: the hint only from the options window.
    KrGame* game = start(1, 1);
    stepFrames(1);
    EXPECT_FALSE(game->isHintShown());
    tapNode(game->getGui()->optionsButton());
    auto* options = dynamic_cast<HvGameOverWindow*>(HvWindowManager::instance()->windows().back());
    ASSERT_NE(options, nullptr);
    eng::MenuItem* hint = itemWithTag(options, HvGameOverWindow::BTN_HINT);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(buttonText(hint), hangets::texts::current().hint);
    // The three buttons do not overlap.
    std::vector<eng::Rect> boxes;
    for (int tag : {HvGameOverWindow::BTN_RESTART, HvGameOverWindow::BTN_HINT, HvGameOverWindow::BTN_BACK})
        boxes.push_back(screenBox(itemWithTag(options, tag)));
    for (size_t i = 0; i + 1 < boxes.size(); ++i)
        EXPECT_GT(boxes[i].origin.y, boxes[i + 1].origin.y + boxes[i + 1].size.height);
    tapNode(hint);
    EXPECT_TRUE(HvWindowManager::instance()->windows().empty()) << "back to the running level";
    stepFrames(1);
    EXPECT_EQ(runningLayer<KrGame>(), game);
    EXPECT_TRUE(game->isHintShown());
    EXPECT_NE(game->hintShot(), nullptr);
}

// A level without a plan offers no hint: the options window keeps its two buttons.
class NoPlanHintTest : public UiTest {};

TEST_F(NoPlanHintTest, WithoutAPlanTheOptionsHaveNoHintButton) {
    KrGame::forgetHints();
    eng::Director::instance().runWithScene(KrGame::scene(0));
    KrGame* game = KrGame::instance();
    stepFrames(1);
    EXPECT_FALSE(game->hasPlan());
    EXPECT_FALSE(game->showHint());
    tapNode(game->getGui()->optionsButton());
    ASSERT_FALSE(HvWindowManager::instance()->windows().empty());
    EXPECT_EQ(itemWithTag(HvWindowManager::instance()->windows().back(), HvGameOverWindow::BTN_HINT), nullptr);
    EXPECT_NE(hangets::stateAsJson(0).find("\"hint\": null"), std::string::npos);
}

// --- the game binary: --hint, the dumped hint and a script of touches at its hand

// The game run headless on this tree's assets (and so its plans); the dumped state.
std::string runGameForState(const std::string& args, const std::filesystem::path& dir) {
    const std::filesystem::path state = dir / "state.json";
    std::filesystem::remove(state);
    const std::string command = "env HANGETS_ASSETS='" + std::string(HANGETS_SOURCE_DIR) + "/assets' '" +
                                HANGETS_GAME_BINARY + "' --headless --data-dir '" + (dir / "data").string() +
                                "' --dump-state '" + state.string() + "' " + args + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::ifstream in(state);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after `"key": ` inside `json` from `from` on, or NaN.
double numberAfter(const std::string& json, const std::string& key, size_t from = 0) {
    const size_t at = json.find("\"" + key + "\": ", from);
    return at == std::string::npos ? std::nan("") : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

struct ScriptedHintCase {
    int level;  // 1..30
    long seed;
};

class ScriptedHintTest : public ::testing::TestWithParam<ScriptedHintCase> {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("hangets-hint-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam().level) + "-" +
               std::to_string(GetParam().seed));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// Read the hint from the dumped state, script a finger down and up at its hand when it is
// due, run again to read the next: the script of those touches alone wins the level.
TEST_P(ScriptedHintTest, TouchesAtTheDumpedHintsHandWinTheLevel) {
    const std::string common = "--hint --level " + std::to_string(GetParam().level) + " --seed " +
                               std::to_string(GetParam().seed) + " --size 640x480 --script '" +
                               (dir / "touches.txt").string() + "'";
    std::string script;
    long frames = 1;
    for (int shot = 0; shot < 12; ++shot) {
        std::ofstream(dir / "touches.txt") << script;
        const std::string json = runGameForState(common + " --frames " + std::to_string(frames), dir);
        const size_t hint = json.find("\"hint\": {");
        if (hint == std::string::npos) {
            ASSERT_NE(json.find("\"hint\": null"), std::string::npos) << json;
            break;  // the plan's shots are all fired
        }
        ASSERT_EQ(json.find("\"restart\": true"), std::string::npos) << "the touches left the plan: " << json;
        const size_t at = json.find("\"at\": [", hint);
        ASSERT_NE(at, std::string::npos) << json;
        char* end = nullptr;
        const double x = std::strtod(json.c_str() + at + 7, &end);
        const double y = std::strtod(end + 1, nullptr);
        const long wait = static_cast<long>(numberAfter(json, "wait", hint));
        ASSERT_GE(wait, 0) << json;
        const long fireAt = frames + wait;
        char line[128];
        std::snprintf(line, sizeof line, "%ld down %.3f %.3f\n%ld up %.3f %.3f\n", fireAt, x, y, fireAt, x, y);
        script += line;
        frames = fireAt + 1;
    }
    std::ofstream(dir / "touches.txt") << script;
    const std::string json = runGameForState(common + " --frames 2400", dir);
    EXPECT_EQ(numberAfter(json, "savedLeft"), 0) << script << json;
    EXPECT_NE(json.find("\"window\": \"complete\""), std::string::npos) << json;
}

std::vector<ScriptedHintCase> scriptedHintCases() {
    std::vector<ScriptedHintCase> cases;
    for (long seed = 1; seed <= 10; ++seed) cases.push_back({5, seed});
    cases.push_back({2, 4});
    cases.push_back({14, 7});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Plays, ScriptedHintTest, ::testing::ValuesIn(scriptedHintCases()), [](const auto& info) {
    return "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
});

}  // namespace
