/*
 * Drives per-frame node updates through a list of entries that must not shift while update walks
 * it. During a tick, new entries gather in _pending and removals just set a flag; once the walk
 * ends, update drops the flagged entries and appends the pending ones. Outside a tick, both
 * changes reach _entries directly.
 */
#include "base/Scheduler.h"

#include <algorithm>

#include "scene/Node.h"

namespace eng {

Scheduler::Entry* Scheduler::find(const Node* target) {
    // Skips removed entries, so a node unscheduled and scheduled again within one tick gets a
    // fresh entry in _pending instead of reviving the old one.
    for (auto* list : {&_entries, &_pending})
        for (Entry& e : *list)
            if (e.target == target && !e.removed) return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const Node* target) const { return const_cast<Scheduler*>(this)->find(target); }

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (Entry* e = find(target)) {
        e->paused = paused;
        return;
    }
    (_ticking ? _pending : _entries).push_back({target, paused, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (Entry* e = find(target)) e->removed = true;
    if (!_ticking) {
        auto dead = [](const Entry& e) { return e.removed; };
        _entries.erase(std::remove_if(_entries.begin(), _entries.end(), dead), _entries.end());
    }
}

bool Scheduler::isScheduled(const Node* target) const { return find(target) != nullptr; }

void Scheduler::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool Scheduler::isTargetPaused(const Node* target) const {
    const Entry* e = find(target);
    return e && e->paused;
}

void Scheduler::update(float dt) {
    _ticking = true;
    // Index loop: entries may be marked removed while we call out, never erased.
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].removed || _entries[i].paused) continue;
        Node* target = _entries[i].target;
        // The callback may drop the node's last other reference; holding one keeps the object
        // alive until its update returns.
        target->retain();
        target->update(dt);
        target->release();
    }
    _ticking = false;
    auto dead = [](const Entry& e) { return e.removed; };
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), dead), _entries.end());
    // An entry both added and removed during this tick is dropped here without having run.
    for (const Entry& e : _pending)
        if (!e.removed) _entries.push_back(e);
    _pending.clear();
}

void Scheduler::clear() {
    for (Entry& e : _entries) e.removed = true;
    for (Entry& e : _pending) e.removed = true;
    if (!_ticking) {
        _entries.clear();
        _pending.clear();
    }
}

}  // namespace eng
