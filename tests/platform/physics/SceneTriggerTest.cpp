// Trigger callbacks through scene components: delivery to every component of
// both objects with tags, the enable switches, destruction during an
// overlap, the avatar's action collider sowing a row of tiles, zones that
// grow or start moving without re-entering, and copies.
#include "PhysicsScene.h"

#include <stdexcept>

namespace physicstest {
namespace {

using tb::BoxCollider;
using tb::Collider;
using tb::GameObject;

// A static zone (half size 1 at the origin, tag "Zone") with two logging
// components, and a solid "MainPlayer" box moved by its transform.
struct ZoneScene : PhysicsScene {
    GameObject* zone = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        PhysicsScene::SetUp();
        zone = &Object("Zone", glm::vec3(0), "Zone");
        Box(*zone, glm::vec3(2), true);
        Log(*zone);
        Log(*zone);
        player = &Object("Player", glm::vec3(-5, 0, 0), "MainPlayer");
        Box(*player, glm::vec3(0.5f), false);
        Log(*player);
        Frames(3);
    }

    void MoveTo(float x, int frames = 3) {
        player->transform().SetPosition(glm::vec3(x, 0, 0));
        Frames(frames);
    }
};

TEST_F(ZoneScene, EnterStayExitReachEveryComponentOfBothObjects) {
    EXPECT_TRUE(journal->empty());
    MoveTo(0.0f);
    // Each component of the zone hears the player, then the player hears the zone.
    const std::vector<std::string> enter = {"Zone:Enter:Player:MainPlayer", "Zone:Enter:Player:MainPlayer",
                                            "Player:Enter:Zone:Zone"};
    ASSERT_GE(journal->size(), 3u);
    EXPECT_EQ(std::vector<std::string>(journal->begin(), journal->begin() + 3), enter);
    EXPECT_EQ(Changes(journal), enter) << "one enter per component, then only stays";
    EXPECT_GT(Count(journal, "Zone:Stay:Player:MainPlayer"), 0);
    EXPECT_EQ(Count(journal, "Zone:Stay:Player:MainPlayer"), 2 * Count(journal, "Player:Stay:Zone:Zone"));

    journal->clear();
    MoveTo(5.0f);
    EXPECT_EQ(Changes(journal), (std::vector<std::string>{"Zone:Exit:Player:MainPlayer", "Zone:Exit:Player:MainPlayer",
                                                          "Player:Exit:Zone:Zone"}));
    journal->clear();
    Frames(3);
    EXPECT_TRUE(journal->empty()) << "nothing once apart";
}

TEST_F(ZoneScene, TagIsReadFromTheObjectAsItIsNow) {
    player->SetTag("Visitor");
    MoveTo(0.0f, 2);
    EXPECT_EQ(Count(journal, "Zone:Enter:Player:Visitor"), 2);
}

// Switching the zone off by its component or by its object.
struct ZoneSwitch {
    const char* name;
    void (*off)(GameObject& zone);
    void (*on)(GameObject& zone);
};

const ZoneSwitch kSwitches[] = {
    {"component", [](GameObject& z) { z.GetComponent<BoxCollider>()->SetEnabled(false); },
     [](GameObject& z) { z.GetComponent<BoxCollider>()->SetEnabled(true); }},
    {"object", [](GameObject& z) { z.SetActive(false); }, [](GameObject& z) { z.SetActive(true); }},
};

TEST_F(ZoneScene, SwitchedOffZoneReportsNothingAndSwitchingItOffInsideGivesNoExit) {
    for (const ZoneSwitch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        journal->clear();
        MoveTo(-5.0f);
        s.off(*zone);
        for (float x : {-1.0f, 0.0f, 1.0f, 5.0f, 0.0f}) MoveTo(x);
        EXPECT_TRUE(journal->empty()) << "a zone that is off reports nothing, to either side";

        // Back on while the player stands inside: a fresh enter.
        s.on(*zone);
        Frames(2);
        EXPECT_EQ(Count(journal, "Zone:Enter:Player:MainPlayer"), 2);
        EXPECT_EQ(Count(journal, "Player:Enter:Zone:Zone"), 1);

        // Off again during the overlap: silence, no exit (the engine habit).
        journal->clear();
        s.off(*zone);
        Frames(3);
        MoveTo(5.0f);
        EXPECT_TRUE(journal->empty());
        s.on(*zone);
        Frames(2);
        EXPECT_TRUE(journal->empty()) << "apart when switched back on";
    }
}

TEST_F(ZoneScene, PlayerSwitchedOffInsideTheZoneGivesNoExitAndComesBackWithAnEnter) {
    MoveTo(0.0f);
    journal->clear();
    player->SetActive(false);
    Frames(3);
    EXPECT_TRUE(journal->empty());
    player->SetActive(true);
    Frames(1);
    EXPECT_EQ(Changes(journal), (std::vector<std::string>{"Zone:Enter:Player:MainPlayer", "Zone:Enter:Player:MainPlayer",
                                                          "Player:Enter:Zone:Zone"}));
}

// Destroys an object from inside a trigger callback: the first Stay of the
// zone destroys the player (the callback order makes the zone hear it first).
class DestroyOnStay : public tb::Component {
    TB_COMPONENT(DestroyOnStay)
    void OnTriggerStay(Collider& other) override {
        if (other.gameObject().isDestroying()) return;
        engine().scenes().Destroy(other.gameObject());
        ++destroyed;
    }
    int destroyed = 0;
};

TEST_F(ZoneScene, DestroyingAnObjectMidOverlapIsSafeAndItsSideHearsNoMore) {
    // A second zone overlapping the first, so the player is in two pairs when it dies.
    GameObject& second = Object("Second", glm::vec3(0.5f, 0, 0), "Zone");
    Box(second, glm::vec3(2), true);
    Log(second);
    auto& killer = zone->AddComponent<DestroyOnStay>();
    player->transform().SetPosition(glm::vec3(0));
    // Steps until the zone's first stay destroyed the player (not every frame has a step).
    for (int i = 0; i < 6 && killer.destroyed == 0; ++i) Frames(1);
    ASSERT_EQ(killer.destroyed, 1);
    const size_t before = journal->size();
    const int playerLines = int(std::count_if(journal->begin(), journal->end(), [](const std::string& l) {
        return l.rfind("Player:", 0) == 0;
    }));
    EXPECT_GT(playerLines, 0);
    Frames(5);
    EXPECT_EQ(engine->scenes().Find("Player"), nullptr);
    EXPECT_EQ(journal->size(), before) << "no exit to anyone, nothing to the destroyed side";

    // The zone itself destroyed while something stands in it.
    engine->scenes().Destroy(killer);
    Frames(1);
    GameObject& visitor = Object("Visitor", glm::vec3(0), "MainPlayer");
    Box(visitor, glm::vec3(0.5f), false);
    Log(visitor);
    visitor.transform().SetPosition(glm::vec3(0.1f, 0, 0));  // a move after its first step makes it kinematic
    Frames(3);
    visitor.transform().SetPosition(glm::vec3(0.2f, 0, 0));
    Frames(3);
    ASSERT_GT(Count(journal, "Visitor:Enter:Second:Zone"), 0);
    journal->clear();
    engine->scenes().Destroy(second);
    Frames(1);  // until the end of this frame it exists: the visitor may still hear its stay
    EXPECT_EQ(Count(journal, "Second:Stay:Visitor:MainPlayer"), 0) << "the dying side hears nothing";
    Frames(3);
    EXPECT_EQ(Count(journal, "Visitor:Exit:Second:Zone"), 0);
    journal->clear();
    Frames(3);
    EXPECT_EQ(Count(journal, "Visitor:Stay:Second:Zone"), 0);
    EXPECT_GT(Count(journal, "Visitor:Stay:Zone:Zone"), 0) << "the other zone carries on";
    EXPECT_EQ(physics->colliderCount(), 2u) << "the zone and the visitor are left";
}

class ThrowOnEnter : public tb::Component {
    TB_COMPONENT(ThrowOnEnter)
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("broken handler"); }
};

TEST_F(ZoneScene, AThrowingCallbackDoesNotStopTheOthers) {
    // Put the throwing component first on the zone.
    GameObject& other = Object("Other", glm::vec3(10, 0, 0), "Zone");
    other.AddComponent<ThrowOnEnter>();
    Box(other, glm::vec3(2), true);
    Log(other);
    Frames(1);
    MoveTo(10.0f, 2);
    EXPECT_EQ(Count(journal, "Other:Enter:Player:MainPlayer"), 1);
    EXPECT_EQ(Count(journal, "Player:Enter:Other:Zone"), 1);
}

// The field-sowing pattern: an avatar (character, "MainPlayer") carries a
// small action trigger (its own "MainPlayer" child) and walks across a row of
// six static tile triggers.
struct SowingScene : PhysicsScene {
    GameObject* avatar = nullptr;
    GameObject* action = nullptr;
    tb::CharacterController* controller = nullptr;

    void SetUp() override {
        PhysicsScene::SetUp();
        Ground();
        for (int i = 0; i < 6; ++i) {
            GameObject& tile = Object("Tile" + std::to_string(i), glm::vec3(i * 1.5f, 0.1f, 0), "Tile");
            Box(tile, glm::vec3(1, 0.2f, 1), true);
            Log(tile);
        }
        avatar = &Object("Avatar", glm::vec3(-3, 0, 0), "MainPlayer");
        controller = &avatar->AddComponent<tb::CharacterController>();
        controller->radius = 0.3f;
        controller->height = 1.8f;
        controller->center = glm::vec3(0, 0.9f, 0);
        Log(*avatar);
        action = &avatar->CreateChild("Action");
        action->SetTag("MainPlayer");
        action->transform().SetLocalPosition(glm::vec3(0, 0.1f, 0));
        Box(*action, glm::vec3(0.3f, 0.2f, 0.3f), true);
        Log(*action);
        Frames(2);
    }

    void Walk(glm::vec3 velocity, double seconds) { physicstest::Walk(*this, *controller, velocity, seconds); }
};

TEST_F(SowingScene, ActionColliderEntersTheSixTilesOneAfterAnother) {
    Walk(glm::vec3(3, 0, 0), 4.5);
    std::vector<std::string> byAction;
    for (const auto& line : Changes(journal))
        if (line.rfind("Tile", 0) == 0 && line.find(":Action:") != std::string::npos) byAction.push_back(line);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back("Tile" + std::to_string(i) + ":Enter:Action:MainPlayer");
        expected.push_back("Tile" + std::to_string(i) + ":Exit:Action:MainPlayer");
    }
    EXPECT_EQ(byAction, expected);
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(Count(journal, "Tile" + std::to_string(i) + ":Stay:Action:MainPlayer"), 5) << i;
    // The action collider hears the tiles too.
    EXPECT_EQ(Count(journal, "Action:Enter:Tile3:Tile"), 1);
    // Parts of one body never report each other.
    for (const auto& line : *journal) {
        EXPECT_EQ(line.find("Avatar:Enter:Action"), std::string::npos) << line;
        EXPECT_EQ(line.find("Action:Stay:Avatar"), std::string::npos) << line;
    }
    // Walking over triggers on the ground: still standing on it, at the far end.
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_NEAR(avatar->transform().position().y, 0.0f, 0.05f);
    EXPECT_GT(avatar->transform().position().x, 9.5f);
}

TEST_F(SowingScene, HiddenActionColliderShownInsideATileEntersAtOnce) {
    action->SetActive(false);
    Walk(glm::vec3(3, 0, 0), 1.0);  // standing on tile 0 now (x = 0)
    EXPECT_EQ(Count(journal, "Tile0:Enter:Action:MainPlayer"), 0);
    action->SetActive(true);  // what a field does when the avatar steps into its zone
    Frames(2);
    EXPECT_EQ(Count(journal, "Tile0:Enter:Action:MainPlayer"), 1) << "a collider under a character is kinematic";
}

// A zone that grows (a scale-in) or starts moving while something is inside
// keeps its overlap: stays, no second enter.
TEST_F(ZoneScene, GrowingOrMovingZoneKeepsItsOverlap) {
    MoveTo(0.0f);
    journal->clear();
    for (int i = 0; i < 10; ++i) {
        zone->transform().SetLocalScale(glm::vec3(1.0f + 0.1f * float(i)));
        zone->transform().SetPosition(glm::vec3(0.02f * float(i), 0, 0));
        Frames(1);
    }
    EXPECT_TRUE(Changes(journal).empty());
    EXPECT_GT(Count(journal, "Zone:Stay:Player:MainPlayer"), 0);
    // Scaled to 1.9: half size 1.9, so x = 1.7 is still inside, 2.3 is not.
    MoveTo(1.7f + 0.18f);
    EXPECT_TRUE(Changes(journal).empty());
    MoveTo(2.5f);
    EXPECT_EQ(Count(journal, "Zone:Exit:Player:MainPlayer"), 2);
}

TEST_F(ZoneScene, CopiesHaveCollidersOfTheirOwn) {
    GameObject& copy = engine->scenes().Instantiate(*zone);
    copy.SetName("Copy");
    copy.transform().SetPosition(glm::vec3(10, 0, 0));
    Frames(1);
    MoveTo(10.0f);
    EXPECT_EQ(Count(journal, "Copy:Enter:Player:MainPlayer"), 2);
    EXPECT_EQ(Count(journal, "Zone:Enter:Player:MainPlayer"), 0);
    ASSERT_NE(copy.GetComponent<BoxCollider>(), nullptr);
    EXPECT_NE(copy.GetComponent<BoxCollider>()->id(), zone->GetComponent<BoxCollider>()->id());
}

TEST_F(ZoneScene, ServiceGoneBeforeTheScenesLeavesCollidersHarmless) {
    MoveTo(0.0f);
    physics.reset();
    journal->clear();
    MoveTo(0.5f);
    zone->SetActive(false);
    zone->SetActive(true);
    engine->scenes().Destroy(*player);
    GameObject& late = Object("Late", glm::vec3(0), "MainPlayer");
    Box(late, glm::vec3(1), false);
    Frames(3);
    EXPECT_TRUE(journal->empty());
    EXPECT_EQ(late.GetComponent<BoxCollider>()->id(), tb::kNoCollider) << "made with no service: out of physics";
}

}  // namespace
}  // namespace physicstest
