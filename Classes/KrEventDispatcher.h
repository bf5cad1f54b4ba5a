#pragma once

#include <string>
#include <vector>

class KrEventListerner;

// Announces named events. Every subscription is recorded on both sides, so whichever
// side is destroyed first takes it off the other: no subscription outlives either end.
// A handler may add or remove subscriptions, destroy listeners or even the dispatcher
// that is delivering: an entry removed meanwhile is skipped, one added is first called
// by the next dispatch.
class KrEventDispatcher {
public:
    struct EventListenerInfo {
        std::string name;
        KrEventListerner* listener;
        void (KrEventListerner::*callback)(const std::string&);
    };

    KrEventDispatcher() = default;
    KrEventDispatcher(const KrEventDispatcher&) = delete;
    KrEventDispatcher& operator=(const KrEventDispatcher&) = delete;
    virtual ~KrEventDispatcher();

    virtual void addListener(const std::string& name, KrEventListerner* listener);
    // Erases the subscription on both sides; nothing if there is none.
    virtual void removeListener(const std::string& name, KrEventListerner* listener);
    virtual void dispatchEvent(const std::string& name);

    const std::vector<EventListenerInfo>& listenerInfos() const { return listeners; }

private:
    // One running dispatchEvent of this dispatcher; handlers may nest them.
    struct Delivery {
        Delivery* outer;
        bool dispatcherGone;
    };

    std::vector<EventListenerInfo> listeners;  // entries removed mid-delivery hold a null listener
    Delivery* delivery = nullptr;
};

class KrEventListerner {
public:
    struct DispatcherInfo {
        std::string name;
        KrEventDispatcher* dispatcher;
    };

    KrEventListerner() = default;
    KrEventListerner(const KrEventListerner&) = delete;
    KrEventListerner& operator=(const KrEventListerner&) = delete;
    virtual ~KrEventListerner();

    virtual void handleEvent(const std::string& name) = 0;
    void onEvent(const std::string& name) { handleEvent(name); }

    void addDispatcher(const std::string& name, KrEventDispatcher* dispatcher);
    void removeDispatcher(const std::string& name, KrEventDispatcher* dispatcher);

    const std::vector<DispatcherInfo>& dispatcherInfos() const { return dispatchers; }

private:
    std::vector<DispatcherInfo> dispatchers;
};
