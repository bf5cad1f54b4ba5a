#pragma once

#include <vector>

#include "input/EventListener.h"

namespace eng {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Delivers touches and keys. Order: fixed priorities below 0 (lowest first), then
// listeners bound to nodes from the front-most node to the back-most, then fixed
// priorities above 0. One-by-one listeners see a touch before all-at-once ones.
class EventDispatcher {
public:
    ~EventDispatcher();
    // The listener is retained until removed; it works while its node is running.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for node-bound listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    void removeAll();

    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKey(KeyCode key, bool pressed);

    size_t listenerCount() const { return _listeners.size(); }

private:
    std::vector<EventListener*> orderedListeners(EventListener::Kind kind) const;

    std::vector<EventListener*> _listeners;
    unsigned _nextOrder = 0;
};

}  // namespace eng
