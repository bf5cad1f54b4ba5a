#pragma once

#include <memory>
#include <vector>

namespace eng {

class Action;
class Node;

// Steps every running action once per frame. A target with actions is retained until
// its last action ends; actions may start, stop or remove their targets mid-tick.
// Actions started mid-tick take their first (zero-time) step within the same tick.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void clear();

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<Action*> actions;  // null slots are removed actions, compacted after a tick
        bool paused = false;
        bool removed = false;
    };
    Entry* find(const Node* target) const;
    void dropEntry(const std::shared_ptr<Entry>& entry);
    // One pass over the entries; with `only`, just those actions (their first step).
    void stepEntries(float dt, const std::vector<const Action*>* only);

    std::vector<std::shared_ptr<Entry>> _entries;
    std::vector<const Action*> _startedThisTick;
    bool _ticking = false;
};

}  // namespace eng
