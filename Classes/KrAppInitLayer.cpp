/*
 * Builds the one-layer scene that the director starts with and swaps it for the screen the start
 * options ask for. create() stores the options in the layer, init() seeds the random numbers and
 * loads settings and progress, and onEnter() picks the next screen from the options. Loading has
 * to come first, because the screens made in onEnter() read what it loaded.
 */
#include "KrAppInitLayer.h"

#include <cstdlib>
#include <ctime>
#include <new>
#include <utility>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "storage/UserDefault.h"

eng::Scene* KrAppInitLayer::scene(int levelIndex, std::shared_ptr<const HvLevelDefinition> customLevel, bool editView) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create(levelIndex, std::move(customLevel), editView));
    return scene;
}

KrAppInitLayer* KrAppInitLayer::create(int levelIndex, std::shared_ptr<const HvLevelDefinition> customLevel,
                                       bool editView) {
    auto* layer = new (std::nothrow) KrAppInitLayer();
    if (layer) {
        layer->_levelIndex = levelIndex;
        layer->_customLevel = std::move(customLevel);
        layer->_editView = editView;
    }
    return eng::createAutoreleased(layer);
}

bool KrAppInitLayer::init() {
    if (!eng::Layer::init()) return false;
    // AppDelegate seeds again with a given seed once scene() has returned. Moved to onEnter(),
    // this line would overwrite that seed and the run would not repeat.
    srand48(static_cast<long>(std::time(nullptr)));
    // The menu's layout reads the screen metrics and its toggles the switches; the
    // level selection reads the progress.
    // Both write back what they read; one save covers them all.
    {
        eng::UserDefault::FlushBatch oneSave;
        KrAppSettings::instance()->init();
        KrPlayerInfo::instance()->init();
    }
    return true;
}

void KrAppInitLayer::onEnter() {
    eng::Layer::onEnter();
    // The edit view is tested first because it may come with or without a custom level. A custom
    // level then wins over _levelIndex, and index 0 is a real level, so only negative values lead
    // to the menu.
    if (_editView)
        eng::Director::instance().replaceScene(
            KrGame::editScene(_customLevel ? _customLevel : std::make_shared<HvLevelDefinition>()));
    else if (_customLevel)
        eng::Director::instance().replaceScene(KrGame::scene(_customLevel));
    else
        eng::Director::instance().replaceScene(_levelIndex >= 0 ? KrGame::scene(_levelIndex)
                                                                : HvMainMenuScene::scene());
}
