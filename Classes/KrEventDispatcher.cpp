/*
 * Keeps two matching lists, one in the dispatcher and one in the listener, in step when either end
 * subscribes, unsubscribes or dies. Changes start at the dispatcher, which calls back into the
 * listener's bookkeeping. Running dispatches are chained through records on the stack, which is
 * how removal and destruction learn that a loop is still walking the entries.
 */
#include "KrEventDispatcher.h"

#include <algorithm>

KrEventDispatcher::~KrEventDispatcher() {
    // Flags the whole chain, so that nested dispatches all return without touching the freed
    // members.
    for (Delivery* d = delivery; d; d = d->outer) d->dispatcherGone = true;
    const std::vector<EventListenerInfo> detached = std::move(listeners);
    listeners.clear();
    for (const EventListenerInfo& entry : detached)
        if (entry.listener) entry.listener->removeDispatcher(entry.name, this);
}

void KrEventDispatcher::addListener(const std::string& name, KrEventListerner* listener) {
    // An entry emptied during a delivery has a null listener and does not match, so a handler that
    // unsubscribes and subscribes again gets a new entry.
    for (const EventListenerInfo& entry : listeners)
        if (entry.name == name && entry.listener == listener) return;
    listeners.push_back({name, listener, &KrEventListerner::onEvent});
    listener->addDispatcher(name, this);
}

void KrEventDispatcher::removeListener(const std::string& name, KrEventListerner* listener) {
    auto it = std::find_if(listeners.begin(), listeners.end(), [&](const EventListenerInfo& entry) {
        return entry.name == name && entry.listener == listener;
    });
    if (it == listeners.end()) return;
    // While delivering, positions must not shift: the entry is emptied now, erased after.
    if (delivery)
        it->listener = nullptr;
    else
        listeners.erase(it);
    listener->removeDispatcher(name, this);
}

void KrEventDispatcher::dispatchEvent(const std::string& name) {
    Delivery self{delivery, false};
    delivery = &self;
    // Listeners added by a handler are not called by this delivery.
    const size_t end = listeners.size();
    for (size_t i = 0; i < end; ++i) {
        const EventListenerInfo& entry = listeners[i];
        if (!entry.listener || entry.name != name) continue;
        KrEventListerner* listener = entry.listener;
        // Copied out before the call: a handler that subscribes may make the vector reallocate,
        // which leaves `entry` dangling.
        const auto callback = entry.callback;
        (listener->*callback)(name);
        // The record lies on this stack frame, so it can still be read when the dispatcher is
        // gone.
        if (self.dispatcherGone) return;
    }
    // Back to the enclosing delivery. Emptied entries are erased by the outermost one, since
    // erasing earlier would shift positions under its loop.
    delivery = self.outer;
    if (!delivery)
        listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                       [](const EventListenerInfo& entry) { return !entry.listener; }),
                        listeners.end());
}

KrEventListerner::~KrEventListerner() {
    // Taken out first: each removeListener below also calls back removeDispatcher.
    const std::vector<DispatcherInfo> detached = std::move(dispatchers);
    dispatchers.clear();
    for (const DispatcherInfo& entry : detached) entry.dispatcher->removeListener(entry.name, this);
}

void KrEventListerner::addDispatcher(const std::string& name, KrEventDispatcher* dispatcher) {
    dispatchers.push_back({name, dispatcher});
}

void KrEventListerner::removeDispatcher(const std::string& name, KrEventDispatcher* dispatcher) {
    auto it = std::find_if(dispatchers.begin(), dispatchers.end(), [&](const DispatcherInfo& entry) {
        return entry.name == name && entry.dispatcher == dispatcher;
    });
    // Finding nothing is normal: a listener being destroyed has already emptied its list when this
    // is called back.
    if (it != dispatchers.end()) dispatchers.erase(it);
}
