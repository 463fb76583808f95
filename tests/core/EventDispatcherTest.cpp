/*
 * Drives the event bus with listeners that append a line to one shared log, so a test can read
 * back which handlers ran, in what order and with what payload. The fixture loads a scene, then
 * asks for the bus and hands its pointer to both listeners. Some handlers remove themselves,
 * register another handler, post a second event or throw, which changes the bus while a post is
 * still running. The log then shows what that post delivered and what only the next one picks up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/EventDispatcher.h"
#include "support/EngineFixture.h"

using ::testing::ElementsAre;
using Observer::EventDispatcher;
using Observer::EventID;

namespace {

struct Listener {
    std::string name;
    // Not owned. Both listeners write to the fixture's log, so one sequence shows the order
    // between them as well.
    std::vector<std::string>* log;
    EventDispatcher* bus = nullptr;
    Listener* nestedPoster = nullptr;

    void OnGold() { log->push_back(name + ":gold"); }
    // The amount is cut to a whole number, so a post of 3.0f is logged as "exp 3".
    void OnExp(float exp) { log->push_back(name + ":exp " + std::to_string(int(exp))); }
    void OnMission(const MessageMission& m) { log->push_back(name + ":mission " + std::to_string(m.id)); }
    // Runs inside the post that called it, so the removal happens while the bus is still working
    // through that event's listeners.
    void RemovesItself() {
        log->push_back(name + ":once");
        bus->RemoveListener<EventID::OnChangeGold>(this, &Listener::RemovesItself);
    }
    // Adds one more OnGold each time it runs, so the listener list grows with each post that
    // reaches it.
    void AddsLate() {
        log->push_back(name + ":adds");
        bus->RegisterListener<EventID::OnChangeGold>(this, &Listener::OnGold);
    }
    // The inner post is a plain call, so its listeners finish before this handler returns.
    void PostsNested() {
        log->push_back(name + ":outer");
        bus->PostEvent<EventID::OnChangeExp>(3.0f);
    }
    void Throws() { throw std::runtime_error("handler failed"); }
};

struct BusTest : test::EngineFixture, ::testing::Test {
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log};
    EventDispatcher* bus = nullptr;

    // The scene is loaded before the first call to Instance, so the bus object is made with a
    // scene to belong to. The first test relies on this when it expects build index 0.
    void SetUp() override {
        engine->scenes().RegisterScene(0, "Start", [](tb::Scene&) {});
        engine->scenes().LoadScene(0);
        bus = &EventDispatcher::Instance();
        a.bus = b.bus = bus;
    }
};

TEST_F(BusTest, InstanceIsCreatedOnceWithItsName) {
    EXPECT_TRUE(EventDispatcher::HasInstance());
    EXPECT_EQ(&EventDispatcher::Instance(), bus);
    EXPECT_EQ(bus->gameObject().name(), "Singleton - EventDispatcher");
    EXPECT_EQ(bus->gameObject().scene().buildIndex(), 0);
}

TEST_F(BusTest, PostWithNoListenerDoesNothing) {
    bus->PostEvent<EventID::OnChangeGold>();
    // Posting must not leave an empty entry behind for an event that nobody listens to.
    EXPECT_FALSE(bus->HasKey(EventID::OnChangeGold));
}

TEST_F(BusTest, ListenersRunInRegistrationOrderAndDuplicatesRunTwice) {
    bus->RegisterListener<EventID::OnChangeGold>(&a, &Listener::OnGold);
    bus->RegisterListener<EventID::OnChangeGold>(&b, &Listener::OnGold);
    bus->RegisterListener<EventID::OnChangeGold>(&a, &Listener::OnGold);
    bus->PostEvent<EventID::OnChangeGold>();
    EXPECT_THAT(log, ElementsAre("A:gold", "B:gold", "A:gold"));

    // Removal takes the last equal pair; another owner's pair is not equal.
    log.clear();
    // The list A, B, A becomes A, B. Taking the first equal pair instead would leave B, A and
    // change the order of the calls.
    bus->RemoveListener<EventID::OnChangeGold>(&a, &Listener::OnGold);
    bus->PostEvent<EventID::OnChangeGold>();
    EXPECT_THAT(log, ElementsAre("A:gold", "B:gold"));
    // Same owner, other handler: not registered, nothing happens.
    bus->RemoveListener<EventID::OnChangeGold>(&b, &Listener::RemovesItself);
    EXPECT_EQ(bus->ListenerCount(EventID::OnChangeGold), 2u);
}

TEST_F(BusTest, EmptiedListKeepsItsKeyUntilTheNextPost) {
    bus->RegisterListener<EventID::OnChangeExp>(&a, &Listener::OnExp);
    bus->RemoveListener<EventID::OnChangeExp>(&a, &Listener::OnExp);
    // A key alone does not prove there is a listener: removal leaves the empty list in place and
    // the next post drops it.
    EXPECT_TRUE(bus->HasKey(EventID::OnChangeExp));
    bus->PostEvent<EventID::OnChangeExp>(1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(bus->HasKey(EventID::OnChangeExp));
}

TEST_F(BusTest, ChangesDuringAPostApplyFromTheNextPost) {
    bus->RegisterListener<EventID::OnChangeGold>(&a, &Listener::RemovesItself);
    bus->RegisterListener<EventID::OnChangeGold>(&b, &Listener::AddsLate);
    bus->PostEvent<EventID::OnChangeGold>();
    // A's removal does not make the post skip B, and the OnGold that B adds has to wait.
    EXPECT_THAT(log, ElementsAre("A:once", "B:adds"));
    log.clear();
    bus->PostEvent<EventID::OnChangeGold>();
    // A is gone and B's first OnGold now runs. The second OnGold, added during this post, is again
    // left for the following one.
    EXPECT_THAT(log, ElementsAre("B:adds", "B:gold"));
}

TEST_F(BusTest, NestedPostCompletesBeforeTheNextOuterHandler) {
    bus->RegisterListener<EventID::OnChangeGold>(&a, &Listener::PostsNested);
    bus->RegisterListener<EventID::OnChangeGold>(&b, &Listener::OnGold);
    bus->RegisterListener<EventID::OnChangeExp>(&a, &Listener::OnExp);
    bus->RegisterListener<EventID::OnChangeExp>(&b, &Listener::OnExp);
    bus->PostEvent<EventID::OnChangeGold>();
    EXPECT_THAT(log, ElementsAre("A:outer", "A:exp 3", "B:exp 3", "B:gold"));
}

TEST_F(BusTest, PayloadReachesTheListener) {
    bus->RegisterListener<EventID::OnUpdateMission>(&a, &Listener::OnMission);
    bus->PostEvent<EventID::OnUpdateMission>(MessageMission{4, 1});
    EXPECT_THAT(log, ElementsAre("A:mission 4"));
}

TEST_F(BusTest, FailingHandlerEndsThePostAndReachesThePoster) {
    bus->RegisterListener<EventID::OnChangeGold>(&a, &Listener::Throws);
    bus->RegisterListener<EventID::OnChangeGold>(&b, &Listener::OnGold);
    // The exception passes through PostEvent to the caller, and B, registered after A, is not
    // called.
    EXPECT_THROW(bus->PostEvent<EventID::OnChangeGold>(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // The bus is usable afterwards.
    bus->RemoveListener<EventID::OnChangeGold>(&a, &Listener::Throws);
    bus->PostEvent<EventID::OnChangeGold>();
    EXPECT_THAT(log, ElementsAre("B:gold"));
}

TEST_F(BusTest, DestroyedBusClearsAndAFreshOneIsMade) {
    bus->RegisterListener<EventID::OnChangeGold>(&a, &Listener::OnGold);
    // Destroy takes effect at the end of the frame, so one frame must run before HasInstance turns
    // false.
    engine->scenes().Destroy(bus->gameObject());
    Frames(1);
    EXPECT_FALSE(EventDispatcher::HasInstance());
    EventDispatcher& fresh = EventDispatcher::Instance();
    fresh.PostEvent<EventID::OnChangeGold>();
    // Registrations do not carry over: A was registered on the destroyed bus, so the fresh one has
    // nobody to call.
    EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {

TEST_F(BusTest, ASecondDispatcherRemovesItself) {
    auto& extra = engine->scenes().GetActiveScene()->CreateObject("Another bus");
    extra.AddComponent<EventDispatcher>();
    // The extra bus removes its whole object, not just the component, so the search by name finds
    // nothing after the frame.
    Frames(1);
    EXPECT_EQ(&EventDispatcher::Instance(), bus);
    EXPECT_EQ(engine->scenes().Find("Another bus"), nullptr);
}

}  // namespace
