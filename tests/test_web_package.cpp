// The page carries only the assets the game opens, and every asset the game opens: the list
// in web/package.txt against the files the game asks for on a tour of every screen, every
// level (played with its stored plan), every window, every sound and both tunes.
// A file the page lacks draws as a magenta square or stays silent in the browser only; a file
// it carries for nothing costs every player its download.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "KrPlayerInfo.h"
#include "KrSoundManager.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "solver/HvLevelSolver.h"
#include "support/UiTest.h"

namespace {

const std::string kSource = HANGETS_SOURCE_DIR;

struct PackageList {
    std::set<std::string> packed, later;
    std::string error;
};

// "path" packs the asset into index.data; "later path" is fetched by the page once the menu shows.
PackageList readPackageList() {
    PackageList list;
    std::ifstream in(kSource + "/web/package.txt");
    if (!in) {
        list.error = "cannot open web/package.txt";
        return list;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, second, extra;
        words >> first >> second >> extra;
        if (!extra.empty() || (second.empty() ? first == "later" : first != "later")) {
            list.error = "web/package.txt line " + std::to_string(number) + ": expected 'PATH' or 'later PATH'";
            return list;
        }
        (second.empty() ? list.packed : list.later).insert(second.empty() ? first : second);
    }
    return list;
}

class WebPackageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        eng::FileUtils::instance().setLookupObserver([this](const std::string& name) { _opened.insert(name); });
    }
    void TearDown() override {
        eng::FileUtils::instance().setLookupObserver(nullptr);
        UiTest::TearDown();
    }

    void show(HvWindow* window) {
        HvWindowManager::instance()->showWindow(window);
        stepFrames(2);
    }

    // Every screen, level, window, sound and tune, as a player meets them.
    void tour() {
        eng::Director& director = eng::Director::instance();
        director.runWithScene(HvMainMenuScene::scene());
        stepFrames(2);
        for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) KrPlayerInfo::instance()->onLevelComplete(i);
        director.replaceScene(HvLevelSelectScene::scene());
        stepFrames(2);
        for (int level = 0; level < HvLevelHelper::getLevelsNum(); ++level) {
            std::vector<hvsolver::Shot> plan;
            std::string error;
            ASSERT_TRUE(hvsolver::readPlan(kSource + "/tests/data/plans/" + hvsolver::planFileName(level), plan, error))
                << error;
            // Won or not, the play builds every element of the level and meets its events.
            hvsolver::Play play(level, 1);
            play.run(plan, 2400, true);
            stepFrames(120);  // the complete window opens 1.5 s (game time) after the win
        }
        director.replaceScene(KrGame::scene(0));
        stepFrames(2);
        show(HvGamePauseWindow::create());
        show(HvGameOverWindow::create());
        show(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS));
        show(HvLevelCompleteWindow::create(0, 100));
        show(HvLevelCompleteWindow::create(HvLevelHelper::getLevelsNum() - 1, 100));
        KrSoundManager* sound = KrSoundManager::instance();
        for (int kind = KrSoundManager::SOUND_BUTTON; kind <= KrSoundManager::SOUND_LOCKED; ++kind)
            sound->playSound(static_cast<KrSoundManager::SoundType>(kind), false);
        sound->playMusic(KrSoundManager::MUSIC_MENU, true);
        sound->playMusic(KrSoundManager::MUSIC_LEVEL, true);
    }

    std::set<std::string> _opened;
};

TEST_F(WebPackageTest, CarriesEveryAssetTheGameOpensAndNoOther) {
    const PackageList list = readPackageList();
    ASSERT_TRUE(list.error.empty()) << list.error;
    ASSERT_NO_FATAL_FAILURE(tour());

    // What the game asked for, among the files of assets/ (the store and the like are not assets).
    // A bitmap font names its page picture by a whole path.
    const std::string folder = kSource + "/assets/";
    std::set<std::string> assets;
    for (std::string name : _opened) {
        if (name.compare(0, folder.size(), folder) == 0) name.erase(0, folder.size());
        if (std::filesystem::is_regular_file(folder + name)) assets.insert(name);
    }
    ASSERT_FALSE(assets.empty());

    for (const std::string& name : assets)
        EXPECT_TRUE(list.packed.count(name) || list.later.count(name))
            << "the game opens " << name << ", which the page does not carry (web/package.txt)";
    for (const auto* set : {&list.packed, &list.later})
        for (const std::string& name : *set) {
            EXPECT_TRUE(std::filesystem::is_regular_file(kSource + "/assets/" + name))
                << "web/package.txt names " << name << ", which is not in assets/";
            EXPECT_TRUE(assets.count(name)) << "web/package.txt carries " << name << ", which the game never opens";
        }
    for (const std::string& name : list.later)
        EXPECT_FALSE(list.packed.count(name)) << name << " is both packed and fetched later";
}

}  // namespace
