#include "game/KrGameScene.h"

#include <algorithm>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "game/HvLevelHelper.h"
#include "game/elements/HvBg.h"
#include "game/elements/HvBrickWall.h"
#include "game/elements/HvGroundRect.h"
#include "game/elements/HvWoodenCrate.h"

KrGame* KrGame::_instance = nullptr;
const float KrGame::TIME_SCALE = 0.5f;
const std::string KrGame::EVENT_ARROWS_NUM_CHANGED = "arrows_num_changed";
const std::string KrGame::EVENT_SAVED_NUM_CHANGED = "saved_num_changed";

eng::Scene* KrGame::scene(int levelIndex) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create(levelIndex));
    return scene;
}

KrGame* KrGame::create(int levelIndex) { return eng::createAutoreleased(new KrGame(), levelIndex); }

bool KrGame::init(int index) {
    if (!Layer::init()) return false;
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    _instance = this;

    addChild(HvBg::create());

    const eng::Size visible = KrAppSettings::visibleSize();
    sceneScale = visible.height / KrAppSettings::originalHeight();
    // The design frame fills the screen height, centred horizontally.
    auto makeFrameLayer = [&] {
        eng::Node* layer = eng::Node::create();
        layer->setScale(sceneScale);
        layer->setPosition((visible.width - KrAppSettings::originalWidth() * layer->getScale()) * 0.5f, 0);
        addChild(layer);
        return layer;
    };
    gameLayer = makeFrameLayer();
    bowLayer = makeFrameLayer();
    guiLayer = eng::Node::create();
    addChild(guiLayer);

    _windowsLayer = eng::Node::create();
    addChild(_windowsLayer);

    initPhysics();
    levelIndex = index;
    createLevelFromDefinition(HvLevelHelper::getLevel(index));

    scheduleUpdate();
    KrSoundManager::instance()->playMusic(KrSoundManager::MUSIC_LEVEL, false);
    return true;
}

void KrGame::initPhysics() { world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f)); }

void KrGame::createLevelFromDefinition(const HvLevelDefinition& definition) {
    initialArrowsNum = arrowsLeftNum = definition.getArrowsNum();
    savedLeftNum = definition.getSavedMenNeeded();
    b2World* w = world.get();
    for (const HvLevelDefinition::HvLevelElement& e : definition.elements()) {
        switch (e.type) {
        case HvLevelDefinition::TYPE_GROUND: elements.push_back(HvGroundRect::create(w, gameLayer, e)); break;
        case HvLevelDefinition::TYPE_ISLE:  // islands are built as brick walls
        case HvLevelDefinition::TYPE_WALL: elements.push_back(HvBrickWall::create(w, gameLayer, e)); break;
        case HvLevelDefinition::TYPE_CRATE: updatedElements.push_back(HvWoodenCrate::create(w, gameLayer, e)); break;
        default: break;
        }
    }
}

void KrGame::update(float dt) {
    if (_pausedByWindow) return;
    const float step = dt * TIME_SCALE;
    if (step > 0.1f) return;  // a frame this long (a stall, a debugger) advances nothing

    world->Step(step, 10, 10);

    for (HvGameElement* crate : updatedElements) crate->update(step);

    for (HvGameElement* doomed : elementsToRemove) {
        auto it = std::find(elements.begin(), elements.end(), doomed);
        if (it == elements.end()) continue;  // queued twice: already gone
        elements.erase(it);
        if (b2Body* body = doomed->getBody()) world->DestroyBody(body);
        doomed->destroy();
    }
    elementsToRemove.clear();
}

void KrGame::handleEvent(const std::string&) {}

void KrGame::pauseByWindow() {
    HvWindowsContainer::pauseByWindow();
    pause();
}

void KrGame::resumeByWindow() {
    HvWindowsContainer::resumeByWindow();
    resume();
}

KrGame::~KrGame() {
    _pausedByWindow = true;  // nothing is updated or touched from here on
    unscheduleUpdate();
    elementsToRemove.clear();
    for (HvGameElement* e : elements) delete e;
    for (HvGameElement* e : updatedElements) delete e;
    contactListener.reset();
    world.reset();
}
