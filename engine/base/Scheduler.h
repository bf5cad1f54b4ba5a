#pragma once

#include <vector>

namespace eng {

class Node;

// Calls update(dt) of scheduled nodes once per frame, in the order they were scheduled.
// Nodes scheduled during a tick start with the next one; unscheduled ones stop at once.
class Scheduler {
public:
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);
    bool isScheduled(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    void update(float dt);
    void clear();

private:
    struct Entry {
        Node* target;
        bool paused;
        bool removed;
    };
    Entry* find(const Node* target);
    const Entry* find(const Node* target) const;

    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    bool _ticking = false;
};

}  // namespace eng
