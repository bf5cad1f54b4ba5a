/*
 * Keeps one list of retained listeners and sends incoming touches and keys through a freshly
 * sorted selection of it. orderedListeners filters by kind, ranks node-bound listeners by where
 * their node is drawn in the running scene, and hands back retained pointers that the dispatch
 * functions release when done. Since handlers can change the list mid-dispatch, the selection is a
 * snapshot and stillListening is asked again before a handler runs. Touches pass the one-by-one
 * listeners first, and what they leave goes to the all-at-once ones.
 */
#include "input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "base/Director.h"
#include "base/Log.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::createForControl(std::function<bool(Touch*)> began,
                                                                         std::function<void(Touch*)> moved,
                                                                         std::function<void(Touch*, bool)> ended) {
    EventListenerTouchOneByOne* l = create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [began = std::move(began)](Touch* t, Event*) { return began(t); };
    l->onTouchMoved = [moved = std::move(moved)](Touch* t, Event*) { moved(t); };
    // Copied rather than moved into both lambdas, since end and cancel share the one callback.
    l->onTouchEnded = [ended](Touch* t, Event*) { ended(t, false); };
    l->onTouchCancelled = [ended](Touch* t, Event*) { ended(t, true); };
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventDispatcher::~EventDispatcher() { removeAll(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    ENG_ASSERT(listener && node && !listener->_registered);
    listener->retain();
    listener->_registered = true;
    listener->_node = node;
    listener->_fixedPriority = 0;
    // Added to a node that is not yet running, the listener starts paused and gets nothing until
    // resumeEventListenersForTarget clears the flag.
    listener->_paused = !node->isRunning() || node->isPaused();
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    ENG_ASSERT(listener && !listener->_registered);
    // Zero marks node-bound listeners in the sort, so a fixed listener with it would land in their
    // band.
    ENG_ASSERT(priority != 0);
    listener->retain();
    listener->_registered = true;
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_paused = false;
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    _listeners.erase(it);
    // Open claims are dropped, or a listener added again later could receive moves of a touch it
    // had claimed before.
    if (listener->_kind == EventListener::Kind::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimed.clear();
    listener->_registered = false;
    listener->_node = nullptr;
    // Comes last, because this may destroy the listener.
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Gathered first, since removeEventListener erases from _listeners and would invalidate the
    // iterators of a loop over it.
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners)
        if (l->_node == node) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    for (EventListener* l : _listeners)
        if (l->_node == node) l->_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    for (EventListener* l : _listeners)
        if (l->_node == node) l->_paused = false;
}

void EventDispatcher::removeAll() {
    while (!_listeners.empty()) removeEventListener(_listeners.back());
}

namespace {
// Handlers run game code: a listener met later in the same dispatch may have been
// removed, paused or disabled by then.
bool stillListening(const EventListener* l) { return l->isRegistered() && !l->isPaused() && l->isEnabled(); }

// Drawing position of every node of the running scene: later drawn = more in front.
void numberNodes(Node* node, std::unordered_map<const Node*, unsigned>& order, unsigned& next) {
    // The split below relies on ascending z order: children below 0 are numbered before the node,
    // the rest after it. With childless children at -1, 0 and 2 and next at 0, they get 0, 2 and
    // 3, and the node gets 1.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberNodes(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberNodes(children[i], order, next);
}
}  // namespace

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) const {
    std::unordered_map<const Node*, unsigned> drawOrder;
    unsigned next = 0;
    // Without a running scene the map stays empty, so node-bound listeners are all filtered out
    // and fixed ones remain.
    if (Scene* scene = Director::instance().getRunningScene()) numberNodes(scene, drawOrder, next);

    std::vector<EventListener*> result;
    for (EventListener* l : _listeners) {
        if (l->_kind != kind || !l->_enabled || l->_paused) continue;
        // Nodes outside the running scene have no number; leaving them out here is what lets the
        // sort use at() without throwing.
        if (l->_node && (!l->_node->isRunning() || !drawOrder.count(l->_node))) continue;
        result.push_back(l);
    }
    auto band = [](const EventListener* l) { return l->_fixedPriority < 0 ? 0 : (l->_fixedPriority == 0 ? 1 : 2); };
    std::stable_sort(result.begin(), result.end(), [&](const EventListener* a, const EventListener* b) {
        // Priorities -5 and 3 around a node listener sort as -5 (band 0), the node (band 1), 3
        // (band 2).
        if (band(a) != band(b)) return band(a) < band(b);
        if (a->_node && b->_node) {
            unsigned oa = drawOrder.at(a->_node), ob = drawOrder.at(b->_node);
            if (oa != ob) return oa > ob;  // front-most first
            return a->_order > b->_order;  // the same node: the later listener is in front
        }
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        // Equal fixed priorities run in the order they were added, the reverse of listeners on one
        // node.
        return a->_order < b->_order;
    });
    for (EventListener* l : result) l->retain();  // handlers may remove listeners mid-dispatch
    return result;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    // A working copy that shrinks: if a swallowing listener claims touch 1 of {1, 2}, the later
    // listeners see just touch 2.
    std::vector<Touch*> remaining = touches;
    if (phase == TouchPhase::Began) {
        // A new finger with this id: any claim on the id is left from a touch whose end
        // never reached its listener (paused meanwhile, or the scene changed).
        for (EventListener* l : _listeners)
            if (l->_kind == EventListener::Kind::TouchOneByOne)
                for (Touch* t : touches) static_cast<EventListenerTouchOneByOne*>(l)->_claimed.erase(t->getId());
    }

    const auto oneByOne = orderedListeners(EventListener::Kind::TouchOneByOne);
    for (EventListener* base : oneByOne) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        for (auto it = remaining.begin(); it != remaining.end();) {
            Touch* touch = *it;
            // Checked per touch, since the handler for the previous touch may have removed or
            // disabled this listener.
            if (!stillListening(l)) break;
            bool claimed = false;
            // Fresh for this touch and listener, so stopping one touch leaves the others in the
            // batch unaffected.
            Event event;
            if (phase == TouchPhase::Began) {
                if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                    l->_claimed.insert(touch->getId());
                    claimed = true;
                }
            } else if (l->_claimed.count(touch->getId())) {
                // Moves and ends reach a listener by claimed id, so one that refused the touch at
                // began is passed over.
                claimed = true;
                if (phase == TouchPhase::Moved) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                } else {
                    l->_claimed.erase(touch->getId());
                    auto& handler = phase == TouchPhase::Ended ? l->onTouchEnded : l->onTouchCancelled;
                    if (handler) handler(touch, &event);
                }
            }
            // A stopped event goes no further, whether the listener claimed the touch or not.
            if ((claimed && l->_swallow) || event.isStopped())
                it = remaining.erase(it);
            else
                ++it;
        }
        if (remaining.empty()) break;
    }
    for (EventListener* l : oneByOne) l->release();

    if (remaining.empty()) return;
    // Selected anew, because the handlers above may have added, removed or paused listeners or
    // changed the scene.
    const auto allAtOnce = orderedListeners(EventListener::Kind::TouchAllAtOnce);
    for (EventListener* base : allAtOnce) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
        if (!stillListening(l)) continue;
        Event event;
        switch (phase) {
            case TouchPhase::Began:
                if (l->onTouchesBegan) l->onTouchesBegan(remaining, &event);
                break;
            case TouchPhase::Moved:
                if (l->onTouchesMoved) l->onTouchesMoved(remaining, &event);
                break;
            case TouchPhase::Ended:
                if (l->onTouchesEnded) l->onTouchesEnded(remaining, &event);
                break;
            case TouchPhase::Cancelled:
                if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, &event);
                break;
        }
        // Here a stop withholds the whole list from the listeners behind, not a single touch.
        if (event.isStopped()) break;
    }
    for (EventListener* l : allAtOnce) l->release();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    const auto listeners = orderedListeners(EventListener::Kind::Keyboard);
    for (EventListener* base : listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!stillListening(l)) continue;
        Event event;
        auto& handler = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(key, &event);
        if (event.isStopped()) break;
    }
    // Balances the retain in orderedListeners, also for listeners skipped or cut off by a stop.
    for (EventListener* l : listeners) l->release();
}

}  // namespace eng
