/*
 * Exercises the two-sided bookkeeping between KrEventDispatcher and KrEventListerner: a
 * subscription appears in the dispatcher's listenerInfos and in the listener's dispatcherInfos,
 * and the two must agree whoever removes it or dies first. Recording listeners append "tag:event"
 * to a journal shared within a test, so one comparison checks both who was called and in what
 * order. The last test lets a handler change the subscriptions, or destroy the dispatcher, while
 * delivery is still running. Some checks rely on AddressSanitizer to notice a call into freed
 * memory.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KrEventDispatcher.h"

namespace {

// Records what it receives, tagged with its own name, into a shared journal.
class Recorder : public KrEventListerner {
public:
    // The journal is held by reference, so it must be declared before the recorders that write to
    // it.
    Recorder(std::string tag, std::vector<std::string>& journal) : _tag(std::move(tag)), _journal(journal) {}
    void handleEvent(const std::string& name) override { _journal.push_back(_tag + ":" + name); }

private:
    std::string _tag;
    std::vector<std::string>& _journal;
};

class Sender : public KrEventDispatcher {};

TEST(EventBus, SubscribingTwiceKeepsOneRecordOnEachSide) {
    std::vector<std::string> journal;
    Sender d;
    Recorder l("a", journal);
    d.addListener("fire", &l);
    // A repeat of the same name and listener adds no record, so one dispatch reaches l once and
    // not twice.
    d.addListener("fire", &l);
    EXPECT_EQ(d.listenerInfos().size(), 1u);
    EXPECT_EQ(l.dispatcherInfos().size(), 1u);
    d.dispatchEvent("fire");
    EXPECT_EQ(journal, std::vector<std::string>{"a:fire"});
}

TEST(EventBus, DeliversByExactNameInSubscriptionOrder) {
    std::vector<std::string> journal;
    Sender d;
    Recorder a("a", journal), b("b", journal), c("c", journal);
    // The subscription order b, a, c differs from the declaration order, so the expected journal
    // can come only from the order of the addListener calls. a ends up with two records because
    // they are kept per event name, not per dispatcher.
    d.addListener("saved", &b);
    d.addListener("saved", &a);
    d.addListener("died", &a);
    d.addListener("saved", &c);
    EXPECT_EQ(a.dispatcherInfos().size(), 2u);

    d.dispatchEvent("saved");
    d.dispatchEvent("died");
    d.dispatchEvent("Saved");  // case matters
    d.dispatchEvent("nobody");
    EXPECT_EQ(journal, (std::vector<std::string>{"b:saved", "a:saved", "c:saved", "a:died"}));
}

TEST(EventBus, OneListenerOnTwoDispatchersHearsBoth) {
    std::vector<std::string> journal;
    Sender d1, d2;
    Recorder l("l", journal);
    d1.addListener("died", &l);
    d2.addListener("died", &l);
    d1.dispatchEvent("died");
    d2.dispatchEvent("died");
    EXPECT_EQ(journal, (std::vector<std::string>{"l:died", "l:died"}));
}

TEST(EventBus, DestroyedListenerLeavesEveryDispatcher) {
    std::vector<std::string> journal;
    Sender d1, d2;
    Recorder stays("stays", journal);
    auto goes = std::make_unique<Recorder>("goes", journal);
    d1.addListener("saved", goes.get());
    d2.addListener("saved", goes.get());
    d1.addListener("saved", &stays);
    // Destroying the listener has to take its record out of both dispatchers. Otherwise the
    // dispatches below would call through a dangling pointer.
    goes.reset();
    EXPECT_EQ(d1.listenerInfos().size(), 1u);
    EXPECT_TRUE(d2.listenerInfos().empty());
    d1.dispatchEvent("saved");
    d2.dispatchEvent("saved");
    EXPECT_EQ(journal, std::vector<std::string>{"stays:saved"});
}

TEST(EventBus, DestroyedDispatcherLeavesEveryListener) {
    std::vector<std::string> journal;
    Recorder l("l", journal);
    Sender keep;
    keep.addListener("fire", &l);
    {
        Sender gone;
        gone.addListener("fire", &l);
        gone.addListener("died", &l);
        // One record for keep and two for gone, one per name. When the block ends, gone's
        // destruction must drop its two and leave the one for keep.
        EXPECT_EQ(l.dispatcherInfos().size(), 3u);
    }
    ASSERT_EQ(l.dispatcherInfos().size(), 1u);
    EXPECT_EQ(l.dispatcherInfos()[0].dispatcher, &keep);
    // The listener's own destruction (at scope end) now calls nothing on the dead one;
    // AddressSanitizer would catch it if it did.
}

TEST(EventBus, HandlerMayDispatchOnAnotherDispatcher) {
    std::vector<std::string> journal;
    Sender hud;
    Recorder display("hud", journal);
    hud.addListener("saved_num_changed", &display);

    // The chain is man, relay, hud, display: the inner dispatch runs to its end while man is still
    // delivering.
    struct Relay : KrEventListerner {
        Sender* next = nullptr;
        void handleEvent(const std::string&) override { next->dispatchEvent("saved_num_changed"); }
    } relay;
    relay.next = &hud;
    Sender man;
    man.addListener("saved", &relay);
    man.dispatchEvent("saved");
    EXPECT_EQ(journal, std::vector<std::string>{"hud:saved_num_changed"});
}

TEST(EventBus, RemovingAListenerClearsBothSidesWhateverDiesFirst) {
    for (bool dispatcherFirst : {true, false}) {
        std::vector<std::string> journal;
        auto d = std::make_unique<Sender>();
        auto l = std::make_unique<Recorder>("l", journal);
        d->addListener("fire", l.get());
        d->addListener("died", l.get());
        d->removeListener("fire", l.get());
        ASSERT_EQ(l->dispatcherInfos().size(), 1u);
        EXPECT_EQ(l->dispatcherInfos()[0].name, "died");
        d->removeListener("died", l.get());
        EXPECT_TRUE(d->listenerInfos().empty());
        EXPECT_TRUE(l->dispatcherInfos().empty());
        d->dispatchEvent("fire");
        EXPECT_TRUE(journal.empty());
        // With a record left on the listener's side, its destruction would call into the
        // dispatcher freed before it (AddressSanitizer: heap-use-after-free).
        if (dispatcherFirst) d.reset();
        // On the dispatcherFirst pass d is already gone here and the last reset does nothing; on
        // the other pass the listener dies while d still lives.
        l.reset();
        d.reset();
    }
}

// A listener whose handler runs an action given by the test, then records its name.
class Actor : public KrEventListerner {
public:
    Actor(std::string tag, std::vector<std::string>& journal) : _tag(std::move(tag)), _journal(journal) {}
    std::function<void()> action;
    void handleEvent(const std::string& name) override {
        _journal.push_back(_tag + ":" + name);
        if (action) action();
    }

private:
    std::string _tag;
    std::vector<std::string>& _journal;
};

// A removal or destruction takes effect at once for listeners not yet reached, while a new
// subscriber waits for the next dispatch. With c removed and n added by a, the first journal is a,
// b and the second a, b, n.
TEST(EventBus, HandlersMayChangeTheSubscriptionsOfTheDeliveringDispatcher) {
    struct Case {
        const char* what;
        std::vector<std::string> first, second;  // journals of two dispatches of "saved"
    };
    // Listeners a, b, c subscribe in that order; a's handler does what the case names.
    const Case cases[] = {
        {"a removes b", {"a:saved", "c:saved"}, {"a:saved", "c:saved"}},
        {"a destroys b", {"a:saved", "c:saved"}, {"a:saved", "c:saved"}},
        {"a removes itself", {"a:saved", "b:saved", "c:saved"}, {"b:saved", "c:saved"}},
        {"a subscribes n", {"a:saved", "b:saved", "c:saved"}, {"a:saved", "b:saved", "c:saved", "n:saved"}},
        {"a removes c and subscribes n", {"a:saved", "b:saved"}, {"a:saved", "b:saved", "n:saved"}},
        {"a destroys the dispatcher", {"a:saved"}, {}},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        std::vector<std::string> journal;
        auto d = std::make_unique<Sender>();
        Actor a("a", journal), n("n", journal);
        auto b = std::make_unique<Actor>("b", journal);
        Actor cc("c", journal);
        d->addListener("saved", &a);
        d->addListener("saved", b.get());
        d->addListener("saved", &cc);
        a.action = [&] {
            if (what == "a removes b") d->removeListener("saved", b.get());
            if (what == "a destroys b") b.reset();
            if (what == "a removes itself") d->removeListener("saved", &a);
            if (what == "a removes c and subscribes n") d->removeListener("saved", &cc);
            if (what.find("subscribes n") != std::string::npos) d->addListener("saved", &n);
            if (what == "a destroys the dispatcher") d.reset();
            // Makes the action run once, so the second dispatch shows only its lasting effect. It
            // must stay the last statement, because clearing the function destroys the lambda that
            // is running, captures included.
            a.action = nullptr;
        };
        d->dispatchEvent("saved");
        EXPECT_EQ(journal, c.first) << what;
        journal.clear();
        if (d) d->dispatchEvent("saved");
        EXPECT_EQ(journal, c.second) << what;
        if (d) {
            // Once delivery is over, no entry with a null listener may remain from a removal made
            // during it.
            for (const auto& entry : d->listenerInfos()) EXPECT_NE(entry.listener, nullptr) << what;
        }
        EXPECT_TRUE(a.dispatcherInfos().size() == (d && what != "a removes itself" ? 1u : 0u)) << what;
    }
}

}  // namespace
