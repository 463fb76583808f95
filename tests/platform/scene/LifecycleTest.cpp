/*
 * Checks how a running engine drives components and objects through their lives: waking, starting,
 * updating, switching off, cloning, reparenting, loading and destruction. Recorder components
 * write entries such as "Child:Start" into one journal shared through the fixture, so the order of
 * entries is the order of calls. A test registers a scene builder, loads it, advances whole frames
 * and compares the journal. It is usually cleared just before the step of interest, because
 * loading and the first frame leave entries of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/scene/CloneMap.h"
#include "support/EngineFixture.h"
#include "support/Recorder.h"

using ::testing::ElementsAre;
using test::Journal;
using test::Recorder;

namespace {

// Runs a function in its Update.
class OnUpdate : public tb::Component {
    TB_COMPONENT(OnUpdate)
public:
    std::function<void()> fn;
    void Update() override {
        // The function may still be unset: the switching-off test runs one frame before assigning
        // it, and calling an empty std::function would throw.
        if (fn) fn();
    }
};

struct SceneTest : test::EngineFixture, ::testing::Test {
    // The recorders and the fixture share this journal, so entries written while objects are being
    // destroyed can still be read afterwards.
    Journal journal = test::NewJournal();

    // Scene 0: Parent (Recorder) with Child (Recorder) and a Sleeper child
    // that starts inactive.
    void RegisterBasicScene(bool frames = false) {
        // The builder runs when the scene is loaded, not here. It captures the fixture by pointer
        // and the flag by value, since the flag's parameter is gone by then.
        engine->scenes().RegisterScene(0, "Start", [this, frames](tb::Scene& s) {
            auto& parent = s.CreateObject("Parent");
            parent.AddComponent<Recorder>(journal, frames);
            auto& child = parent.CreateChild("Child");
            child.AddComponent<Recorder>(journal, frames);
            auto& sleeper = parent.CreateChild("Sleeper");
            sleeper.AddComponent<Recorder>(journal, frames);
            // Switched off while the scene is still being built, so the wake-up pass after the
            // build skips it and its Awake stays pending.
            sleeper.SetActive(false);
            // Awake must not have run while the scene is being built.
            EXPECT_TRUE(journal->empty());
        });
    }
};

TEST_F(SceneTest, LoadRunsAwakeAndEnableTopDownThenStartBeforeFirstUpdate) {
    RegisterBasicScene(true);
    engine->scenes().LoadScene(0);
    // Awake finishes for the whole tree before the first OnEnable, so an OnEnable can rely on
    // other objects having awoken. Start is still missing here: it waits for a frame.
    EXPECT_THAT(*journal, ElementsAre("Parent:Awake", "Child:Awake", "Parent:OnEnable", "Child:OnEnable"));
    journal->clear();

    // Frame 0 has no fixed step yet (0.0167 s < 0.02 s); frame 1 has one.
    Frames(2);
    // After two frames 0.0333 s have built up, enough for one step of 0.02 s. That step comes
    // ahead of the second frame's Update, and each phase visits Parent and Child before the next
    // phase begins.
    EXPECT_THAT(*journal, ElementsAre("Parent:Start", "Child:Start", "Parent:Update", "Child:Update",
                                      "Parent:LateUpdate", "Child:LateUpdate", "Parent:FixedUpdate",
                                      "Child:FixedUpdate", "Parent:Update", "Child:Update", "Parent:LateUpdate",
                                      "Child:LateUpdate"));
}

TEST_F(SceneTest, DeactivationRunsBottomUpAndReactivationDoesNotAwakeAgain) {
    RegisterBasicScene();
    engine->scenes().LoadScene(0);
    // One frame uses up the pending Starts, which would otherwise turn up in the comparisons
    // below.
    Frames(1);
    journal->clear();
    auto* parent = engine->scenes().Find("Parent");
    parent->SetActive(false);
    EXPECT_THAT(*journal, ElementsAre("Child:OnDisable", "Parent:OnDisable"));
    journal->clear();
    parent->SetActive(true);
    EXPECT_THAT(*journal, ElementsAre("Parent:OnEnable", "Child:OnEnable"));
    journal->clear();

    // The inactive child wakes the first time it becomes active, and starts
    // at the next frame.
    parent->Find("Sleeper")->SetActive(true);
    EXPECT_THAT(*journal, ElementsAre("Sleeper:Awake", "Sleeper:OnEnable"));
    Frames(1);
    // Looks at the newest entry only, since Awake and OnEnable from the activation are still in
    // the journal.
    EXPECT_EQ(journal->back(), "Sleeper:Start");
}

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesThenReadEmpty) {
    RegisterBasicScene();
    engine->scenes().LoadScene(0);
    Frames(1);
    journal->clear();
    auto* parent = engine->scenes().Find("Parent");
    tb::Handle<tb::GameObject> parentHandle(parent);
    // A handle to a component of a descendant: destroying the parent must empty this one too, not
    // just the handle to the object named in the call.
    tb::Handle<Recorder> childRecorder(parent->Find("Child")->GetComponent<Recorder>());

    engine->scenes().Destroy(*parent);
    // Destroy only marks the object. Code later in the same frame may still hold references to it,
    // so callbacks and freeing wait.
    EXPECT_TRUE(journal->empty());
    EXPECT_TRUE(parentHandle);  // still there until the frame ends
    EXPECT_TRUE(parent->isDestroying());

    Frames(1);
    // The inactive Sleeper never awoke: it hears nothing.
    EXPECT_THAT(*journal, ElementsAre("Child:OnDisable", "Child:OnDestroy", "Parent:OnDisable", "Parent:OnDestroy"));
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childRecorder);
    EXPECT_EQ(engine->scenes().Find("Parent"), nullptr);
}

TEST_F(SceneTest, ComponentAddedDuringPlayAwakesAtOnceAndStartsNextFrame) {
    RegisterBasicScene();
    engine->scenes().LoadScene(0);
    Frames(1);
    journal->clear();
    // The scene is already live, so no wake-up pass follows the creation; AddComponent itself has
    // to run Awake and OnEnable.
    auto& late = engine->scenes().GetActiveScene()->CreateObject("Late");
    late.AddComponent<Recorder>(journal);
    EXPECT_THAT(*journal, ElementsAre("Late:Awake", "Late:OnEnable"));
    Frames(1);
    EXPECT_THAT(*journal, ElementsAre("Late:Awake", "Late:OnEnable", "Late:Start"));
}

TEST_F(SceneTest, DisabledComponentStartsOnlyOnceEnabled) {
    RegisterBasicScene();
    engine->scenes().LoadScene(0);
    auto* rec = engine->scenes().Find("Child")->GetComponent<Recorder>();
    // Loading has already run Awake and OnEnable, but no frame has passed, so Start is still owed
    // when the component goes off.
    rec->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "Child:Start"), 0);
    rec->SetEnabled(true);
    Frames(1);
    // Exactly one: the two frames spent disabled neither lose the owed Start nor pile up extra
    // ones.
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "Child:Start"), 1);
}

// A component with a handle into its own tree and one outside it.
class Pointer : public tb::Component {
    TB_COMPONENT(Pointer)
public:
    int setting = 0;
    tb::Handle<tb::GameObject> inside;
    tb::Handle<tb::GameObject> outside;
    void OnCloned(const tb::CloneMap& map) override {
        // Both handles go through the map. One whose target was cloned along is switched to the
        // clone; one whose target lies outside the tree keeps pointing at the original.
        map.Remap(inside);
        map.Remap(outside);
    }
};

TEST_F(SceneTest, InstantiateCopiesTheWholeTreeAndRemapsInnerHandles) {
    engine->scenes().RegisterScene(0, "Start", [](tb::Scene& s) {
        auto& world = s.CreateObject("World");
        auto& tmpl = s.CreateObject("Template");
        tmpl.SetTag("Prefab");
        tmpl.transform().SetPosition({1, 2, 3});
        auto& body = tmpl.CreateChild("Body");
        body.SetActive(false);
        auto& p = tmpl.AddComponent<Pointer>();
        p.setting = 7;
        p.inside = &body;
        p.outside = &world;
    });
    engine->scenes().LoadScene(0);
    auto* tmpl = engine->scenes().Find("Template");
    auto& copy = engine->scenes().Instantiate(*tmpl);

    EXPECT_NE(&copy, tmpl);
    // The copy keeps the name unchanged, so two roots are now called "Template". From here on the
    // test uses the returned reference, because a search by name could find either.
    EXPECT_EQ(copy.name(), "Template");
    EXPECT_EQ(copy.tag(), "Prefab");
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 2, 3));
    ASSERT_NE(copy.Find("Body"), nullptr);
    EXPECT_FALSE(copy.Find("Body")->activeSelf());
    auto* cp = copy.GetComponent<Pointer>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->setting, 7);
    // The template's handle pointed at its own Body, so the clone's must point at the clone's
    // Body. World was not copied, and both handles share it.
    EXPECT_EQ(cp->inside.Get(), copy.Find("Body"));
    EXPECT_EQ(cp->outside.Get(), engine->scenes().Find("World"));
    EXPECT_NE(cp, tmpl->GetComponent<Pointer>());
}

TEST_F(SceneTest, AsyncLoadCompletesAtTheEndOfTheFrameAndUnloadDestroys) {
    RegisterBasicScene();
    engine->scenes().RegisterScene(1, "Farm", [this](tb::Scene& s) {
        s.CreateObject("Barn").AddComponent<Recorder>(journal);
    });
    engine->scenes().LoadScene(0);
    auto op = engine->scenes().LoadSceneAsync(1);
    // The request only queues the load; nothing is built until the frame ends, so the caller polls
    // the operation.
    EXPECT_FALSE(op->isDone);
    Frames(1);
    EXPECT_TRUE(op->isDone);
    // The new scene joins the one already loaded, and the active scene stays 0 until
    // SetActiveScene says otherwise.
    EXPECT_EQ(engine->scenes().LoadedBuildIndices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(engine->scenes().GetActiveScene()->buildIndex(), 0);
    EXPECT_TRUE(engine->scenes().SetActiveScene(1));
    EXPECT_EQ(engine->scenes().GetActiveScene()->buildIndex(), 1);

    journal->clear();
    auto unload = engine->scenes().UnloadSceneAsync(1);
    Frames(1);
    EXPECT_TRUE(unload->isDone);
    // Built at the end of the load's frame, it starts in the next one.
    EXPECT_THAT(*journal, ElementsAre("Barn:Start", "Barn:OnDisable", "Barn:OnDestroy"));
    EXPECT_EQ(engine->scenes().LoadedBuildIndices(), (std::vector<int>{0}));
    // The unloaded scene was the active one, so the role falls back to the scene that remains.
    EXPECT_EQ(engine->scenes().GetActiveScene()->buildIndex(), 0);
}

TEST_F(SceneTest, SceneThatFailsToBuildReportsAndLeavesNothingBehind) {
    // Fails after creating one object, so the load has something half-built to clear away.
    engine->scenes().RegisterScene(3, "Broken", [](tb::Scene& s) {
        s.CreateObject("Half");
        throw std::runtime_error("assets/scenes/broken.json: objects[0].position: missing");
    });
    auto op = engine->scenes().LoadSceneAsync(3);
    Frames(1);
    // A failed load leaves isDone false. Code that waits on isDone alone would wait forever; it
    // has to look at the error as well.
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(op->error.find("objects[0].position"), std::string::npos);
    EXPECT_NE(engine->failure().find("objects[0].position"), std::string::npos);
    EXPECT_TRUE(engine->scenes().LoadedBuildIndices().empty());
}

TEST_F(SceneTest, ReparentingKeepsWorldPositionAndMovesActivation) {
    RegisterBasicScene();
    engine->scenes().LoadScene(0);
    auto& s = *engine->scenes().GetActiveScene();
    auto& holder = s.CreateObject("Holder");
    holder.transform().SetPosition({10, 0, 0});
    holder.transform().SetLocalScale({2, 2, 2});
    holder.SetActive(false);
    auto* child = engine->scenes().Find("Child");
    child->transform().SetPosition({4, 1, 0});
    journal->clear();
    child->SetParent(&holder);
    EXPECT_THAT(*journal, ElementsAre("Child:OnDisable"));
    EXPECT_NEAR(child->transform().position().x, 4.0f, 1e-5f);
    // World x stays 4, so the local value is worked out against the holder: (4 - 10) / 2 = -3.
    EXPECT_NEAR(child->transform().localPosition().x, -3.0f, 1e-5f);
    EXPECT_EQ(child->Path(), "Holder/Child");
    // A parent cannot move under its own child.
    holder.SetParent(child);
    // The refused move is a quiet no-op: the holder stays a root, and no cycle forms that would
    // trap walks up the parents.
    EXPECT_EQ(holder.parent(), nullptr);
}

TEST_F(SceneTest, WhatAnUpdateSwitchesOffGetsNoUpdateLaterInTheSameFrame) {
    // Parent's components run before Child's; a change made by Parent's
    // Update must hold for Child within the same pass.
    struct Case {
        const char* what;
        std::function<void(tb::GameObject& child, tb::GameObject& holder)> change;
    };
    const Case cases[] = {
        {"component switched off", [](tb::GameObject& c, tb::GameObject&) { c.GetComponent<Recorder>()->SetEnabled(false); }},
        {"object deactivated", [](tb::GameObject& c, tb::GameObject&) { c.SetActive(false); }},
        {"moved under an inactive object", [](tb::GameObject& c, tb::GameObject& h) { c.SetParent(&h); }},
    };
    // Registered once and loaded afresh for every case, so no case sees what an earlier one
    // switched off.
    RegisterBasicScene(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal->clear();
        engine->scenes().LoadScene(0);
        auto& s = *engine->scenes().GetActiveScene();
        auto& holder = s.CreateObject("Holder");
        holder.SetActive(false);
        tb::GameObject* child = engine->scenes().Find("Child");
        // Added after Parent's Recorder and therefore run after it, but still before Child's
        // components.
        auto& trigger = engine->scenes().Find("Parent")->AddComponent<OnUpdate>();
        // Runs with no function set, to get the Starts out of the way before the frame under test.
        engine->Step(1.0 / 60.0);
        journal->clear();
        trigger.fn = [&] { c.change(*child, holder); };
        engine->Step(1.0 / 60.0);
        // Proves that the update pass really ran; without it, the zero counts below would also
        // hold for a frame that did nothing.
        EXPECT_EQ(std::count(journal->begin(), journal->end(), "Parent:Update"), 1);
        EXPECT_EQ(std::count(journal->begin(), journal->end(), "Child:Update"), 0);
        EXPECT_EQ(std::count(journal->begin(), journal->end(), "Child:LateUpdate"), 0);
        engine->scenes().UnloadAll();
        // Gives any deferred destruction a frame to finish while the locals captured by reference
        // still exist, and before the next case looks up "Child" by name.
        engine->Step(1.0 / 60.0);
    }
}

}  // namespace
