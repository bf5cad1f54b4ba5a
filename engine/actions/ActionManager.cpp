/*
 * Keeps one entry per target with its running actions and steps the unpaused ones on each
 * update(). Stepping an action can call back into the manager, so a pass walks a snapshot of the
 * entries, a removed action leaves a null slot until the pass compacts the list, and a dropped
 * entry is flagged so that passes skip it. An entry holds one reference to its target and one to
 * each action, given back when the action ends or the entry is dropped.
 */
#include "actions/ActionManager.h"

#include <algorithm>

#include "actions/Action.h"
#include "base/Log.h"
#include "scene/Node.h"

namespace eng {

ActionManager::~ActionManager() { clear(); }

ActionManager::Entry* ActionManager::find(const Node* target) const {
    for (const auto& e : _entries)
        if (e->target == target && !e->removed) return e.get();
    return nullptr;
}

// The paused argument counts only when the target has no entry yet; otherwise the action joins the
// existing entry and shares its paused state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENG_ASSERT(action != nullptr && target != nullptr);
    Entry* entry = find(target);
    if (!entry) {
        auto fresh = std::make_shared<Entry>();
        fresh->target = target;
        fresh->paused = paused;
        target->retain();
        _entries.push_back(fresh);
        entry = fresh.get();
    }
    action->retain();
    entry->actions.push_back(action);
    // Listed so that the pass under way skips it and a later round in update() gives it its first
    // step.
    if (_ticking) _startedThisTick.push_back(action);
    action->startWithTarget(target);
}

// The flag is set and each slot emptied before stop() runs, so a call back into the manager cannot
// find the same action twice. The target is released last because that may destroy it.
void ActionManager::dropEntry(const std::shared_ptr<Entry>& entry) {
    entry->removed = true;
    for (Action*& a : entry->actions) {
        if (!a) continue;
        Action* action = a;
        a = nullptr;
        action->stop();
        action->release();
    }
    _entries.erase(std::remove(_entries.begin(), _entries.end(), entry), _entries.end());
    entry->target->release();
}

void ActionManager::removeAction(Action* action) {
    for (const auto& e : _entries) {
        if (e->removed) continue;
        for (Action*& a : e->actions) {
            if (a != action) continue;
            // Emptied, not erased, because stepEntries() may be walking this list by index.
            a = nullptr;
            action->stop();
            action->release();
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (const auto& e : _entries) {
        if (e->target == target && !e->removed) {
            // dropEntry() takes a reference and still uses the entry after erasing it from
            // _entries, so a copy must keep it alive.
            auto keep = e;
            dropEntry(keep);
            return;
        }
    }
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

namespace {
bool contains(const std::vector<const Action*>& list, const Action* action) {
    return std::find(list.begin(), list.end(), action) != list.end();
}
}  // namespace

void ActionManager::update(float dt) {
    _ticking = true;
    stepEntries(dt, nullptr);
    // Actions started during the tick (by a CallFunc, say) take their first, zero-time
    // step in it as well, wherever their target's entry lies; the ones those start, too.
    for (int round = 0; !_startedThisTick.empty(); ++round) {
        // Without a limit, a CallFunc that starts another one each time would keep this loop going
        // forever.
        if (round == 100) {
            log("actions kept starting actions within one frame; the rest start next frame");
            break;
        }
        std::vector<const Action*> started;
        started.swap(_startedThisTick);
        stepEntries(0, &started);
    }
    _ticking = false;
    _startedThisTick.clear();
}

void ActionManager::stepEntries(float dt, const std::vector<const Action*>* only) {
    const auto snapshot = _entries;
    for (const auto& entry : snapshot) {
        if (entry->removed || entry->paused) continue;
        Node* target = entry->target;
        target->retain();
        for (size_t i = 0; i < entry->actions.size() && !entry->removed; ++i) {
            Action* action = entry->actions[i];
            if (!action || (only ? !contains(*only, action) : contains(_startedThisTick, action))) continue;
            action->retain();
            action->step(dt);
            // The action may have removed itself during its step; its slot is then already null
            // and its reference released, so releasing it again here would be one too many.
            if (action->isDone() && i < entry->actions.size() && entry->actions[i] == action) {
                entry->actions[i] = nullptr;
                action->stop();
                action->release();
            }
            action->release();
            if (entry->paused) break;
        }
        if (!entry->removed) {
            auto& acts = entry->actions;
            acts.erase(std::remove(acts.begin(), acts.end(), nullptr), acts.end());
            if (acts.empty()) dropEntry(entry);
        }
        target->release();
    }
}

void ActionManager::clear() {
    while (!_entries.empty()) {
        auto entry = _entries.back();
        dropEntry(entry);
    }
}

}  // namespace eng
