#include "KrEventDispatcher.h"

KrEventDispatcher::~KrEventDispatcher() {
    for (const EventListenerInfo& entry : listeners) entry.listener->removeDispatcher(entry.name, this);
    listeners.clear();
}

void KrEventDispatcher::addListener(const std::string& name, KrEventListerner* listener) {
    for (const EventListenerInfo& entry : listeners)
        if (entry.name == name && entry.listener == listener) return;
    listeners.push_back({name, listener, &KrEventListerner::onEvent});
    listener->addDispatcher(name, this);
}

void KrEventDispatcher::removeListener(const std::string& name, KrEventListerner* listener) {
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->name == name && it->listener == listener) {
            listeners.erase(it);
            return;
        }
    }
}

void KrEventDispatcher::dispatchEvent(const std::string& name) {
    // Bounds taken once: handlers keep to the rule of not resubscribing on this dispatcher.
    const auto end = listeners.end();
    for (auto it = listeners.begin(); it != end; ++it)
        if (it->name == name) (it->listener->*(it->callback))(name);
}

KrEventListerner::~KrEventListerner() {
    for (const DispatcherInfo& entry : dispatchers) entry.dispatcher->removeListener(entry.name, this);
    dispatchers.clear();
}

void KrEventListerner::addDispatcher(const std::string& name, KrEventDispatcher* dispatcher) {
    dispatchers.push_back({name, dispatcher});
}

void KrEventListerner::removeDispatcher(const std::string& name, KrEventDispatcher* dispatcher) {
    for (auto it = dispatchers.begin(); it != dispatchers.end(); ++it) {
        if (it->name == name && it->dispatcher == dispatcher) {
            dispatchers.erase(it);
            return;
        }
    }
}
