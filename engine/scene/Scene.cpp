/*
 * Sizes scenes and layers to the visible area and connects a layer's virtual touch and key
 * handlers to the event dispatcher. A layer owns one reference to each listener it creates,
 * separate from the listener's registration, so onEnter can register it again after a cleanup
 * dropped it. Changing the touch mode or swallowing while touches are on rebuilds the touch
 * listener.
 */
#include "scene/Scene.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"

namespace eng {

Scene* Scene::create() { return createAutoreleased(new Scene()); }

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

Layer* Layer::create() { return createAutoreleased(new Layer()); }

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

// The listeners' callbacks capture this layer as a raw pointer, so they are unregistered here, and
// the layer's own references are released.
Layer::~Layer() {
    setTouchEnabled(false);
    setKeyboardEnabled(false);
}

void Layer::onEnter() {
    // Runs first so that the layer is running and no longer paused when its listeners are
    // registered below.
    Node::onEnter();
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    for (EventListener* l : {_touchListener, _keyboardListener})
        if (l && !l->isRegistered()) dispatcher.addEventListenerWithSceneGraphPriority(l, this);
}

void Layer::setTouchEnabled(bool enabled) {
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    // Any old listener goes first, even when enabling. Calling this with true twice therefore
    // replaces the listener instead of adding a second one.
    if (_touchListener) {
        dispatcher.removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    if (!enabled) return;
    if (_touchMode == TouchMode::AllAtOnce) {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = l;
    } else {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(_swallow);
        // Only this callback returns a value; the default handler returns false.
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = l;
    }
    // Balanced by the release at the top of this method on the next call, at the latest from the
    // destructor.
    _touchListener->retain();
    dispatcher.addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == _touchMode) return;
    _touchMode = mode;
    // The mode decides which listener type is created, so an active one has to be rebuilt.
    if (_touchListener) setTouchEnabled(true);
}

void Layer::setSwallowsTouches(bool swallow) {
    _swallow = swallow;
    // The all-at-once listener does not use this flag; it is kept for the next one-by-one
    // listener.
    if (_touchListener && _touchMode == TouchMode::OneByOne) setTouchEnabled(true);
}

void Layer::setKeyboardEnabled(bool enabled) {
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    // Same replace-then-create scheme as for touches.
    if (_keyboardListener) {
        dispatcher.removeEventListener(_keyboardListener);
        _keyboardListener->release();
        _keyboardListener = nullptr;
    }
    if (!enabled) return;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
    l->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    _keyboardListener = l;
    _keyboardListener->retain();
    dispatcher.addEventListenerWithSceneGraphPriority(_keyboardListener, this);
}

}  // namespace eng
