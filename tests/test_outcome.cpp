#include <cmath>
#include <memory>

#include "KrPlayerInfo.h"
#include "KrTexts.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "support/UiTest.h"
#include "vrope/VRope.h"

namespace {

// Three men on short gallows; two must be saved.
const char* const kTwoOfThree =
    "<level arrows=\"5\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><hangman x=\"0.3\" y=\"0.6\" /><hangman x=\"0.55\" y=\"0.6\" />"
    "<hangman x=\"0.8\" y=\"0.6\" /></level>";

class OutcomeTest : public UiTest {
protected:
    KrGame* start(const char* level = nullptr) {
        KrGame* game = playLevel(0, level);
        stepFrames(1);
        return game;
    }
    // As a projectile crossing the man's rope does.
    void cut(KrGame* game, HvHangedMan* man) {
        game->cutTheRopeOnSensor(man->getRopes().front()->getSensors().front());
    }
    void kill(HvHangedMan* man) { man->onHit(2.0f); }
    template <typename W>
    W* topWindow() {
        const auto& windows = HvWindowManager::instance()->windows();
        return windows.empty() ? nullptr : dynamic_cast<W*>(windows.back());
    }
    // The three men of the added level; level 1's own man is taken out of the count first.
    std::vector<HvHangedMan*> extraMen(KrGame* game) {
        const auto all = game->getHangedMen();
        std::vector<HvHangedMan*> men(all.begin(), all.end());
        kill(men.front());
        men.erase(men.begin(), men.end() - 3);
        return men;
    }
    int savedSounds() {
        int n = 0;
        for (const auto& call : audio().calls())
            n += call.op == "playEffect" && call.path.find("sounds/pirate_saved_") != std::string::npos;
        return n;
    }
};

TEST_F(OutcomeTest, SavingTheLastNeededManShowsTheCompleteWindowAfterOneAndAHalfSeconds) {
    KrGame* game = start();
    HvHangedMan* man = game->getHangedMen().front();
    cut(game, man);
    stepFrames(1);
    EXPECT_FALSE(man->isAlive());
    EXPECT_EQ(game->getSavedLeftNum(), 0);
    EXPECT_TRUE(game->isFinished());
    EXPECT_EQ(savedSounds(), 1);
    // The delay starts with the frame after the save: 90 frames of 1/60 s.
    stepFrames(89);
    EXPECT_EQ(topWindow<HvLevelCompleteWindow>(), nullptr);
    stepFrames(2);
    ASSERT_NE(topWindow<HvLevelCompleteWindow>(), nullptr);
    EXPECT_TRUE(game->isPausedByWindow());
    // No shots: no bonus; the score is the saved man's health.
    EXPECT_EQ(game->getScore(), static_cast<int>(man->health() * 1000.0f));
    EXPECT_GT(game->getScore(), 900);
}

// The delay counts the world's steps: on any display the window comes after the same play, and
// the health of the man still hanging, falling meanwhile, gives the same score.
TEST_F(OutcomeTest, TheCompleteWindowComesAfterTheSameStepsOnEveryDisplay) {
    long stepsAtWindow = -1;
    int scoreAtWindow = -1;
    for (float hz : {60.0f, 75.0f, 90.0f, 120.0f, 144.0f}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        HvWindowManager::releaseInstance();
        eng::Director::instance().reset();
        KrGame* game = start(kTwoOfThree);
        auto men = extraMen(game);
        while (game->getStepsTaken() < 100) stepFrames(1, 1.0f / hz);
        cut(game, men[0]);
        cut(game, men[1]);
        for (int frame = 0; frame < 1000 && !topWindow<HvLevelCompleteWindow>(); ++frame) stepFrames(1, 1.0f / hz);
        ASSERT_NE(topWindow<HvLevelCompleteWindow>(), nullptr);
        if (stepsAtWindow < 0) {
            stepsAtWindow = game->getStepsTaken();
            scoreAtWindow = game->getScore();
            EXPECT_EQ(stepsAtWindow, 100 + 1 + 90);  // the saving step, then 1.5 s
        }
        EXPECT_EQ(game->getStepsTaken(), stepsAtWindow);
        EXPECT_EQ(game->getScore(), scoreAtWindow);
        EXPECT_TRUE(men[2]->isAlive());
    }
}

TEST_F(OutcomeTest, TooFewMenLeftFailsTheLevelThreeSecondsLater) {
    KrGame* game = start(kTwoOfThree);
    auto men = extraMen(game);
    kill(men[0]);  // two left, two needed: not yet
    stepFrames(60 * 5);
    EXPECT_EQ(topWindow<HvGameOverWindow>(), nullptr);
    kill(men[1]);  // one left, two needed
    stepFrames(180);
    EXPECT_EQ(topWindow<HvGameOverWindow>(), nullptr);
    stepFrames(2);
    EXPECT_NE(topWindow<HvGameOverWindow>(), nullptr);
    EXPECT_TRUE(game->isFinished());
}

TEST_F(OutcomeTest, ADeathAndASaveLeaveTheLastManDeciding) {
    {
        KrGame* game = start(kTwoOfThree);
        auto men = extraMen(game);
        kill(men[0]);
        cut(game, men[1]);
        stepFrames(1);
        EXPECT_EQ(game->getSavedLeftNum(), 1);
        cut(game, men[2]);  // the last man saved: won
        stepFrames(95);
        EXPECT_NE(topWindow<HvLevelCompleteWindow>(), nullptr);
    }
    HvWindowManager::releaseInstance();
    eng::Director::instance().reset();
    {
        KrGame* game = start(kTwoOfThree);
        auto men = extraMen(game);
        kill(men[0]);
        cut(game, men[1]);
        stepFrames(1);
        kill(men[2]);  // his death makes the goal unreachable
        stepFrames(185);
        EXPECT_NE(topWindow<HvGameOverWindow>(), nullptr);
    }
}

TEST_F(OutcomeTest, SavesAfterTheGoalBecameUnreachableStillEndInFailure) {
    KrGame* game = start(kTwoOfThree);
    auto men = extraMen(game);
    kill(men[0]);
    kill(men[1]);
    cut(game, men[2]);
    stepFrames(1);
    EXPECT_EQ(game->getSavedLeftNum(), 1);  // the display still counts down
    stepFrames(185);
    EXPECT_NE(topWindow<HvGameOverWindow>(), nullptr);
    EXPECT_EQ(HvWindowManager::instance()->windows().size(), 1u);  // exactly one outcome window
}

TEST_F(OutcomeTest, ShotBonusGrowsWithShotsWithinTheAllowance) {
    struct Case {
        int shots;
        int bonus;
    };
    for (const Case c : {Case{0, 0}, Case{2, 1200}, Case{5, 3000}, Case{6, 0}}) {
        HvWindowManager::releaseInstance();
        eng::Director::instance().reset();
        KrGame* game = start();
        for (int i = 0; i < c.shots; ++i) game->launchArrow(90, b2Vec2(0, 1), b2Vec2(1, 1), true);
        HvHangedMan* man = game->getHangedMen().front();
        cut(game, man);
        stepFrames(95);
        ASSERT_NE(topWindow<HvLevelCompleteWindow>(), nullptr) << c.shots;
        EXPECT_EQ(game->getScore(), static_cast<int>(man->health() * 1000.0f) + c.bonus) << c.shots << " shots";
    }
}

// Saves beyond the goal change nothing: the count stays at zero (the HUD never shows a
// negative number), and the level is completed once, with one window.
TEST_F(OutcomeTest, SavingMoreMenThanNeededKeepsTheCountAtZero) {
    KrGame* game = start(kTwoOfThree);
    auto men = extraMen(game);
    struct Counter : KrEventListerner {
        int changes = 0;
        void handleEvent(const std::string&) override { ++changes; }
    } counter;
    game->addListener(KrGame::EVENT_SAVED_NUM_CHANGED, &counter);
    for (HvHangedMan* man : men) cut(game, man);
    stepFrames(1);
    EXPECT_FALSE(men[2]->isAlive());
    EXPECT_EQ(game->getSavedLeftNum(), 0);
    EXPECT_EQ(counter.changes, 2);  // one for each save the goal still needed
    EXPECT_TRUE(game->isFinished());
    stepFrames(120);
    ASSERT_NE(topWindow<HvLevelCompleteWindow>(), nullptr);
    EXPECT_EQ(HvWindowManager::instance()->windows().size(), 1u);
}

TEST_F(OutcomeTest, ScoreOfTheWorkedExample) {
    // Allowance 5, three men of whom two are needed: two saved at full health with two
    // shots while the third still hangs at 0.4. Level 1's own man is dead: he adds nothing.
    KrGame* game = start(kTwoOfThree);
    auto men = extraMen(game);
    ASSERT_EQ(game->getHangedMen().size(), 4u);
    ASSERT_LT(game->getHangedMen().front()->health(), 0.0f);
    game->launchArrow(90, b2Vec2(0, 1), b2Vec2(1, 1), true);
    game->launchArrow(90, b2Vec2(0, 1), b2Vec2(1, 1), true);
    cut(game, men[0]);
    cut(game, men[1]);
    stepFrames(1);
    ASSERT_EQ(game->getSavedLeftNum(), 0);
    ASSERT_EQ(men[0]->health(), 1.0f);
    ASSERT_EQ(men[1]->health(), 1.0f);
    men[2]->onHit(0.5f);
    men[2]->onHit(0.5f - 0.4f);  // both exact in float: he is left at 0.4f itself
    ASSERT_EQ(men[2]->health(), 0.4f);
    ASSERT_TRUE(men[2]->isAlive());
    game->onLevelCompleted();
    EXPECT_EQ(game->getScore(), 1000 + 1000 + 400 + 1200);
}

TEST_F(OutcomeTest, CompletingTheLastUnlockedLevelUnlocksTheNextAndRestartStartsAfresh) {
    KrGame* game = start();
    eng::Director::instance().replaceScene(KrGame::scene(2));  // level 3, the last one open
    stepFrames(1);
    game = KrGame::instance();
    ASSERT_EQ(game->getLevelIndex(), 2);
    ASSERT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), 2);
    game->onLevelCompleted();
    EXPECT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), 3);

    game->launchArrow(90, b2Vec2(0, 1), b2Vec2(1, 1), true);
    KrGame::restart();
    stepFrames(1);
    KrGame* again = KrGame::instance();
    EXPECT_EQ(again->getLevelIndex(), 2);
    EXPECT_EQ(again->getShotsFired(), 0);
    EXPECT_FALSE(again->isFinished());
    EXPECT_EQ(again->getArrowsLeftNum(), HvLevelHelper::getLevel(2).getArrowsNum());
    EXPECT_TRUE(HvWindowManager::instance()->windows().empty());
    KrGame::startNextLevel();
    stepFrames(1);
    EXPECT_EQ(KrGame::instance()->getLevelIndex(), 3);
}

TEST_F(OutcomeTest, MenDoNotWeakenWhileAWindowIsOpen) {
    KrGame* game = start();
    HvHangedMan* man = game->getHangedMen().front();
    HvWindowManager::instance()->showWindow(HvGameOverWindow::create(1));
    const float health = man->health();
    stepFrames(60 * 5);
    EXPECT_EQ(man->health(), health);
}

}  // namespace

// A level from a file stands outside the catalogue: winning or losing it records nothing, and
// both end windows offer another attempt at the same level instead of a next one.
class CustomLevelTest : public OutcomeTest {
protected:
    KrGame* startCustom() {
        auto level = std::make_shared<HvLevelDefinition>();
        std::string error;
        EXPECT_TRUE(HvLevelHelper::readPlayableLevel(kTwoOfThree, *level, &error)) << error;
        startApp();
        eng::Director::instance().runWithScene(KrGame::scene(std::shared_ptr<const HvLevelDefinition>(level)));
        stepFrames(1);
        KrGame* game = KrGame::instance();
        EXPECT_TRUE(game && game->isCustomLevel());
        return game;
    }
    // Press the window's play-again button; the new attempt must be the same custom level, afresh.
    void playAgain(eng::Node* window, int tag) {
        eng::MenuItem* again = itemWithTag(window, tag);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(buttonText(again), hangets::texts::current().playAgain);
        const KrGame* before = KrGame::instance();
        tapNode(again);
        stepFrames(2);
        KrGame* game = KrGame::instance();
        ASSERT_NE(game, nullptr);
        EXPECT_NE(game, before);
        EXPECT_TRUE(game->isCustomLevel());
        EXPECT_EQ(game->getHangedMen().size(), 3u);
        EXPECT_EQ(game->getSavedLeftNum(), 2);
        EXPECT_FALSE(game->isFinished());
        EXPECT_TRUE(HvWindowManager::instance()->windows().empty());
    }
};

TEST_F(CustomLevelTest, WinningRecordsNoProgressAndOffersToPlayAgain) {
    KrGame* game = startCustom();
    const int unlocked = KrPlayerInfo::instance()->lastLevelIndex();
    std::vector<int> best;
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) best.push_back(KrPlayerInfo::instance()->bestScore(i));
    EXPECT_EQ(game->getLevelIndex(), -1);
    for (int i = 0; i < 2; ++i) cut(game, game->getHangedMen()[static_cast<size_t>(i)]);
    stepFrames(95);
    auto* window = topWindow<HvLevelCompleteWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_GT(game->getScore(), 1900);
    EXPECT_EQ(itemWithTag(window, HvLevelCompleteWindow::BTN_NEXT), nullptr);  // no next level
    EXPECT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), unlocked);
    for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i)
        EXPECT_EQ(KrPlayerInfo::instance()->bestScore(i), best[static_cast<size_t>(i)]) << "level " << i + 1;
    playAgain(window, HvLevelCompleteWindow::BTN_PLAY_AGAIN);
    // There is no level after a custom one: asked for it anyway, the same level comes again.
    KrGame::startNextLevel();
    stepFrames(2);
    ASSERT_NE(KrGame::instance(), nullptr);
    EXPECT_TRUE(KrGame::instance()->isCustomLevel());
    EXPECT_EQ(KrGame::instance()->getHangedMen().size(), 3u);
}

TEST_F(CustomLevelTest, LosingOffersToPlayAgain) {
    KrGame* game = startCustom();
    for (int i = 0; i < 2; ++i) kill(game->getHangedMen()[static_cast<size_t>(i)]);
    stepFrames(185);
    auto* window = topWindow<HvGameOverWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(labelWithText(window, hangets::texts::current().levelFailed), nullptr);
    playAgain(window, HvGameOverWindow::BTN_RESTART);
}
