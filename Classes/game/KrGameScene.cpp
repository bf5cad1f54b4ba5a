#include "game/KrGameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "KrUnits.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/HvContactListener.h"
#include "game/HvLevelHelper.h"
#include "game/elements/HvArrow.h"
#include "game/elements/HvArrowPack.h"
#include "game/elements/HvAutoArrow.h"
#include "game/elements/HvBg.h"
#include "game/elements/HvBow.h"
#include "game/elements/HvBrickWall.h"
#include "game/elements/HvGroundRect.h"
#include "game/elements/HvHangedMan.h"
#include "game/elements/HvHangetsBottom.h"
#include "game/elements/HvHangetsTop.h"
#include "game/elements/HvWoodenCrate.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvHintView.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "vrope/VRope.h"

namespace {
// Builds a T from the record at the end of the list that owns it; null, with nothing added,
// when it cannot be built.
template <typename T, typename List>
T* build(List& list, b2World* world, eng::Node* layer, const HvLevelDefinition::HvLevelElement& record) {
    std::unique_ptr<T> element = HvGameElement::make<T>(world, layer, record);
    if (!element) {
        eng::log("a level element of type %d could not be built; the level goes on without it", record.type);
        return nullptr;
    }
    T* built = element.get();
    list.push_back(std::move(element));
    return built;
}
}  // namespace

KrGame* KrGame::_instance = nullptr;
std::function<void()> KrGame::_backToEditorHook;
const float KrGame::TIME_SCALE = 0.5f;
const float KrGame::FIXED_STEP = (1.0f / 60.0f) * KrGame::TIME_SCALE;
const std::string KrGame::EVENT_ARROWS_NUM_CHANGED = "arrows_num_changed";
const std::string KrGame::EVENT_SAVED_NUM_CHANGED = "saved_num_changed";

eng::Scene* KrGame::scene(int levelIndex) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create(levelIndex));
    return scene;
}

KrGame* KrGame::create(int levelIndex) { return eng::createAutoreleased(new (std::nothrow) KrGame(), levelIndex); }

eng::Scene* KrGame::scene(std::shared_ptr<const HvLevelDefinition> customLevel) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create(std::move(customLevel)));
    return scene;
}

KrGame* KrGame::create(std::shared_ptr<const HvLevelDefinition> customLevel) {
    return eng::createAutoreleased(new (std::nothrow) KrGame(), std::move(customLevel));
}

eng::Scene* KrGame::editorScene(std::shared_ptr<const HvLevelDefinition> level, bool editView) {
    ENG_ASSERT(level != nullptr);
    auto* game = new (std::nothrow) KrGame();
    if (game) (editView ? game->_editView : game->_fromEditor) = true;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::createAutoreleased(game, std::move(level)));
    return scene;
}

eng::Scene* KrGame::editScene(std::shared_ptr<const HvLevelDefinition> level) {
    return editorScene(std::move(level), true);
}

eng::Scene* KrGame::editorTryScene(std::shared_ptr<const HvLevelDefinition> level) {
    return editorScene(std::move(level), false);
}

void KrGame::backToEditor() {
    KrGame* game = KrGame::instance();
    if (!game || !game->_customLevel) return;
    eng::Director::instance().replaceScene(editScene(game->_customLevel));
    if (_backToEditorHook) _backToEditorHook();
}

void KrGame::startReplay(const HvPlayRecording& play, std::shared_ptr<const HvLevelDefinition> customLevel) {
    if (play.levelIndex < 0 && !customLevel) return;  // a level from a file that is gone
    auto* game = new (std::nothrow) KrGame();
    if (game) {
        game->_replay = std::make_unique<Replay>(Replay{play, 0, false});
        // A try's replay is still the editor's: its ways out lead back there.
        game->_fromEditor = _instance && _instance->_fromEditor && play.levelIndex < 0;
    }
    setNextLevelSeed(play.seed);
    KrGame* made = play.levelIndex >= 0 ? eng::createAutoreleased(game, play.levelIndex)
                                        : eng::createAutoreleased(game, std::move(customLevel));
    _nextSeedGiven = false;  // taken by init, or the replay could not be built
    if (!made) return;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(made);
    eng::Director::instance().replaceScene(scene);
}

bool KrGame::init(int index) {
    levelIndex = index;
    return initWithDefinition(HvLevelHelper::getLevel(index));
}

bool KrGame::init(std::shared_ptr<const HvLevelDefinition> customLevel) {
    ENG_ASSERT(customLevel != nullptr);
    levelIndex = -1;
    _customLevel = std::move(customLevel);
    return initWithDefinition(*_customLevel);
}

bool KrGame::initWithDefinition(const HvLevelDefinition& definition) {
    if (!Layer::init()) return false;
    // Before anything of the level is built: each man starts with a random swing. The editor's
    // view is no play: it takes no seed, records nothing and leaves the last won play known.
    if (!_editView) {
        _seed = takeLevelSeed();
        _recorder.start(levelIndex, _seed);
        if (!_replay) forgetLastWonPlay();
    }
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(!_editView);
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
    _shownLeft = ptm(-gameLayer->getPositionX() / sceneScale);
    _shownRight = ptm((visible.width - gameLayer->getPositionX()) / sceneScale);
    bowLayer = makeFrameLayer();
    // Over the level and the launcher, under the HUD and the windows.
    _hintView = HvHintView::create();
    addChild(_hintView);
    guiLayer = eng::Node::create();
    addChild(guiLayer);

    _windowsLayer = eng::Node::create();
    addChild(_windowsLayer);
    HvWindowManager::instance()->setContainer(this);

    initPhysics();
    if (_editView) {
        // The same men (skins, swings) every time the view is built anew, as it is at each edit;
        // and the game's own random numbers go on as if the view had never been built.
        unsigned short fixed[3] = {0x330e, 0x1234, 0x5678};
        const unsigned short* previous = seed48(fixed);
        const unsigned short kept[3] = {previous[0], previous[1], previous[2]};
        createLevelFromDefinition(definition);
        unsigned short back[3] = {kept[0], kept[1], kept[2]};
        seed48(back);
    } else {
        createLevelFromDefinition(definition);
    }
    // The editor's view: the level as a play's first frame shows it, standing still. A man's
    // pictures find his bodies and rope only in an update; one of no time moves nothing.
    if (_editView) {
        for (const auto& man : hangedMen) man->update(0.0f);
        return true;
    }

    // After the level, so that its first texts show the level's counters.
    gui = HvGameGui::create();
    guiLayer->addChild(gui);
    addListener(EVENT_ARROWS_NUM_CHANGED, gui);
    addListener(EVENT_SAVED_NUM_CHANGED, gui);
    if (_replay) addSkipButton();

    // A level from a file has no stored plan, so no hint; a replay shows the play, not the plan.
    if (levelIndex >= 0 && !_replay) {
        _plan = HvLevelPlan::load(levelIndex);
        if (_hintAlways || _failedTries[levelIndex] >= TRIES_BEFORE_HINT || _hintAsked[levelIndex]) showHint();
    }

    scheduleUpdate();
    KrSoundManager::instance()->playMusic(KrSoundManager::MUSIC_LEVEL, false);
    return true;
}

void KrGame::addSkipButton() {
    // Low in the middle, where no level puts its cannon or a man, clear of the HUD's corners.
    const eng::Size visible = KrAppSettings::visibleSize();
    static const HvTextButtonStyle style{40, 0.6f, 0.55f, 0.55f, nullptr};
    _skipButton =
        HvButtonFactory::createTextButton(hangets::texts::current().skipReplay, 0, style, [this](eng::MenuItem*) {
            KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
            skipReplay();
            _skipButton->setVisible(false);
            _skipButton->setEnabled(false);
        });
    _skipButton->setScale(visible.height * 0.09f / _skipButton->getContentSize().height);
    _skipButton->setPosition(visible.width * 0.5f, visible.height * 0.08f);
    _skipButton->setMinTouchSize(eng::Size(KrAppSettings::fingerSize(), KrAppSettings::fingerSize()));
    eng::Menu* menu = eng::Menu::createWithArray({_skipButton});
    menu->setPosition(0, 0);
    guiLayer->addChild(menu);
}

void KrGame::initPhysics() {
    world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    contactListener = std::make_unique<HvContactListener>();
    world->SetContactListener(contactListener.get());
}

void KrGame::createLevelFromDefinition(const HvLevelDefinition& definition) {
    initialArrowsNum = arrowsLeftNum = definition.getArrowsNum();
    savedLeftNum = definition.getSavedMenNeeded();
    b2World* w = world.get();
    for (const HvLevelDefinition::HvLevelElement& e : definition.elements()) {
        switch (e.type) {
            case HvLevelDefinition::TYPE_BOW:
                bow = HvBow::create();
                bow->setPosition(KrAppSettings::originalWidth() * e.x, KrAppSettings::originalHeight() * e.y);
                bowLayer->addChild(bow);
                bow->addListener(HvBow::EVENT_FIRE, this);
                break;
            case HvLevelDefinition::TYPE_HANGMAN:
                if (HvHangedMan* man = build<HvHangedMan>(hangedMen, w, gameLayer, e)) {
                    man->addListener(HvHangedMan::EVENT_SAVED, this);
                    man->addListener(HvHangedMan::EVENT_DIED, this);
                }
                break;
            case HvLevelDefinition::TYPE_HANGETS_TOP: build<HvHangetsTop>(elements, w, gameLayer, e); break;
            case HvLevelDefinition::TYPE_HANGETS_BOTTOM: build<HvHangetsBottom>(elements, w, gameLayer, e); break;
            case HvLevelDefinition::TYPE_GROUND: build<HvGroundRect>(elements, w, gameLayer, e); break;
            case HvLevelDefinition::TYPE_ISLE:  // islands are built as brick walls
            case HvLevelDefinition::TYPE_WALL: build<HvBrickWall>(elements, w, gameLayer, e); break;
            case HvLevelDefinition::TYPE_CRATE: build<HvWoodenCrate>(updatedElements, w, gameLayer, e); break;
            case HvLevelDefinition::TYPE_AUTO_ARROW: build<HvAutoArrow>(elements, w, gameLayer, e); break;
            case HvLevelDefinition::TYPE_ARROW_PACK: build<HvArrowPack>(elements, w, gameLayer, e); break;
            default: break;
        }
    }
}

void KrGame::update(float dt) {
    if (_pausedByWindow) return;
    // The world moves in whole steps of one length taken from the frames' time, and with it
    // everything that changes the play: the ropes, the men's health, cuts, shots, crates,
    // removals and the outcome's delays. So a play ends the same on a 59.94, 60, 75 or 144 Hz
    // display, and a 60 Hz frame is one step of the length it always was. The steps are all
    // 1/120 s of game time, short enough for a fast ball to touch every rope sensor it crosses
    // (those take no part in Box2D's continuous collision). Drawing follows once per frame.
    int steps = _stepClock.frame(dt * TIME_SCALE);
    if (_replay && _replay->skipping) steps = SKIP_STEPS_PER_FRAME;
    for (int i = 0; i < steps; ++i)
        if (!takeStep()) break;
    if (_hintShown) updateHint();
}

bool KrGame::takeStep() {
    // A replay's inputs come where the player's came: after the steps before them, before
    // the outcome's check and the next step.
    if (_replay) deliverReplayInputs();
    if (runDueOutcome()) return false;
    advance(FIXED_STEP);
    // Holding an arrow turns on after a short wait, as a key repeats: counted in steps, so
    // that the cannon turns as fast on any display.
    if (_heldKey != eng::KeyCode::None && ++_heldFrames >= KEY_REPEAT_DELAY) stepKeyAim(_heldKey);
    return true;
}

void KrGame::advance(float step) {
    ++_stepsTaken;
    world->Step(step, 10, 10);

    for (const auto& man : hangedMen) man->update(step);

    if (!bodiesToCut.empty()) {
        std::vector<VRope*> hitRopes;
        for (b2Body* sensor : bodiesToCut) {
            auto* rope = HvBodyOwner::of<VRope>(sensor);
            ENG_ASSERT_MSG(rope != nullptr, "a rope sensor without its rope");
            if (auto* man = rope->ownerAs<HvHangedMan>()) {
                man->cutRope(rope, sensor, world.get());
                if (std::find(hitRopes.begin(), hitRopes.end(), rope) == hitRopes.end()) hitRopes.push_back(rope);
            }
        }
        bodiesToCut.clear();
        // After its first hit a rope has no sensors, cut or not.
        for (VRope* rope : hitRopes) rope->removeSensors(world.get());
    }

    for (const auto& arrow : arrows) arrow->update();
    retireBallsOutOfPlay();

    for (const ArrowToAdd& request : arrowsToAdd) {
        const float radians = static_cast<float>(degreesToRadians(request.angle) + kPi / 2);
        std::unique_ptr<HvArrow> arrow = HvArrow::create(world.get(), request.position, radians);
        if (!arrow) continue;
        if (arrowsLeftNum == 0) arrow->setIsLast();
        gameLayer->addChild(arrow->getView());
        arrow->getBody()->SetLinearVelocity(request.velocity);
        arrows.push_back(std::move(arrow));
    }
    arrowsToAdd.clear();

    for (const auto& crate : updatedElements) crate->update(step);

    for (HvGameElement* doomed : elementsToRemove) {
        auto it = std::find_if(elements.begin(), elements.end(), [doomed](const auto& e) { return e.get() == doomed; });
        if (it == elements.end()) continue;  // queued twice: already gone
        const std::unique_ptr<HvGameElement> gone = std::move(*it);
        elements.erase(it);
        if (b2Body* body = gone->getBody()) world->DestroyBody(body);
        gone->leaveStage();
    }
    elementsToRemove.clear();
}

void KrGame::retireBallsOutOfPlay() {
    // A spent ball rolling along a flat block never comes to rest and costs a step for ever;
    // one that can meet nothing again changes nothing by being left out (see
    // HvArrow::hasLeftThePlay). Flying balls land or fall below the screen soon enough.
    for (const auto& arrow : arrows) {
        b2Body* body = arrow->getBody();
        if (arrow->isSleeping() && body->IsEnabled() && arrow->hasLeftThePlay(_shownLeft, _shownRight))
            body->SetEnabled(false);
    }
}

void KrGame::handleEvent(const std::string& name) {
    if (name == HvBow::EVENT_FIRE) {
        if (!_pinnedShots.empty()) {
            bow->pinAim(_pinnedShots.front().first, _pinnedShots.front().second);
            _pinnedShots.erase(_pinnedShots.begin());
        }
        _recorder.shot(_stepsTaken, bow->getAimAngle(), bow->getPower());
        // Kept as the plans write shots, so the hint can tell whether the play still follows its plan.
        _playerShots.push_back(PlayerShot{_stepsTaken, bow->getAimDegrees(), bow->getPower()});
        launchArrow(bow->getRotation(), bow->shotVector(), ptm(bow->getPosition()), true);
    } else {
        handleOutcomeEvent(name);  // "saved" and "died" from the men
    }
}

void KrGame::pauseByWindow() {
    HvWindowsContainer::pauseByWindow();
    // A window drops an aim in progress: the finger that made it may lift over the
    // window, or long after it closed, and must not fire a shot then.
    if (bow && bow->isAiming()) {
        if (!_aimingByKeys) _recorder.touchAimDropped();
        bow->cancelAim();
        removeTrajectoryDots();
    }
    dropKeyAim();
    pause();  // the frame loop and the delayed outcome
    gui->setTouchEnabled(false);
}

void KrGame::resumeByWindow() {
    HvWindowsContainer::resumeByWindow();
    resume();
    gui->setTouchEnabled(true);
}

void KrGame::onFocusLost() {
    if (_editView || _pausedByWindow || getParent() != eng::Director::instance().getRunningScene()) return;
    HvWindowManager::instance()->showWindow(HvGamePauseWindow::create());
}

KrGame::~KrGame() {
    _pausedByWindow = true;  // nothing is updated or touched from here on
    unscheduleUpdate();
    elementsToRemove.clear();
    // Before the world their bodies live in.
    hangedMen.clear();
    arrows.clear();
    elements.clear();
    updatedElements.clear();
    contactListener.reset();
    world.reset();
    HvWindowManager::forgetContainer(this);
    if (_instance == this) _instance = nullptr;  // no one may reach a scene that is gone
}
