// The avatar in the real farm, driven through the automation interface as
// a player would: standing on the ground, stopped by the fence, walking to
// the storage house, pressing a panel button, keys and taps.
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/Automation.h"
#include "core/EventDispatcher.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/store/MemoryStore.h"
#include "platform/view/MeshRenderer.h"
#include "player/AvatarSteering.h"
#include "player/CircleArea.h"
#include "player/PlayerController.h"
#include "support/PlayedGame.h"

using json = nlohmann::ordered_json;
using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// Plays the whole game through JSON commands and compares the replies with the engine's own
// objects. SetUp starts play and waits until the avatar exists; each test then sends commands
// through Run, which advance the game, and looks up scene objects by path. Positions are checked
// on both sides, so a reply that disagrees with the avatar's transform fails as well.
struct FarmAvatarTest : PlayedGame {
    void SetUp() override {
        PlayedGame::SetUp();
        Play();
        // Past the loading screen and the full-screen video after it, which
        // is closed as soon as it can be.
        Run(R"({"cmd":"ads","policy":"close"})");
        Run(R"({"cmd":"wait","seconds":5.5})");
        ASSERT_NE(Avatar(), nullptr);
    }
    // Insists only that the reply has an "ok" field, not that it is true, so tests can also send
    // commands that are meant to be refused.
    json Run(const std::string& line) {
        json r = json::parse(automation->Execute(line));
        EXPECT_TRUE(r.contains("ok")) << line;
        return r;
    }
    tb::Engine& Engine() { return automation->game().engine(); }
    // Searched for again on each call, so it still finds the right avatar after a test has
    // restarted the game.
    PlayerController* Avatar() { return FindAvatar(Engine()); }
    // The first part of the path names a scene root and the rest is searched below it:
    // "Farm/Fences/East" looks for "Fences/East" under "Farm". The slash is part of the
    // comparison, so "Farm" does not match a root called "Far". A path that matches no root gives
    // null, which callers must check.
    tb::GameObject* Find(const std::string& path) {
        tb::GameObject* found = nullptr;
        for (const auto& s : Engine().scenes().loadedScenes())
            for (const auto& root : s->roots())
                if (path.rfind(root->name() + "/", 0) == 0) found = root->Find(path.substr(root->name().size() + 1));
        return found;
    }
};

TEST_F(FarmAvatarTest, StandsOnTheGroundAndTheFenceStopsIt) {
    PlayerController& p = *Avatar();
    EXPECT_NEAR(p.transform().position().y, 0.0f, 0.005f) << "feet on the ground, not in it";
    EXPECT_TRUE(p.controller->isGrounded());

    // The east fence: walk at it from 3 m inside and keep pushing.
    tb::GameObject* fence = Find("Farm/Fences/East");
    ASSERT_NE(fence, nullptr);
    auto* box = fence->GetComponent<tb::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const glm::vec3 centre = fence->transform().TransformPoint(box->center);
    // Turns the box's local size into world axes, since the fence may be rotated. A rotation can
    // make a component negative, so abs comes before halving. The check on the next line makes
    // sure X is the thin side, which the positions below rely on.
    const glm::vec3 half = glm::abs(glm::vec3(fence->transform().TransformDirection(box->size))) * 0.5f;
    ASSERT_GT(half.z, half.x) << "the east fence runs north-south";
    // Starts 3 m west of the fence's near face, level with its middle and slightly above the
    // ground. The two bounds after the walk need both an advance of more than 2 m and a stop
    // before that face.
    p.transform().SetPosition({centre.x - half.x - 3.0f, 0.05f, centre.z});
    json r = Run(R"({"cmd":"hold","x":1,"y":0,"seconds":3})");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    const glm::vec3 at = p.transform().position();
    EXPECT_LT(at.x, centre.x - half.x) << "stopped at the fence";
    EXPECT_GT(at.x, centre.x - half.x - 1.0f) << "it did walk up to it";
    EXPECT_NEAR(at.y, 0.0f, 0.1f);
    EXPECT_TRUE(p.controller->isGrounded());
    EXPECT_NEAR(Run(R"({"cmd":"state"})")["player"]["facing"].get<double>(), 90.0, 0.5) << "turned to +X";
    // And turns the way it is steered next, down the screen.
    Run(R"({"cmd":"hold","x":0,"y":-1,"seconds":0.5})");
    EXPECT_NEAR(Run(R"({"cmd":"state"})")["player"]["facing"].get<double>(), 180.0, 0.5);
}

TEST_F(FarmAvatarTest, WalkToReachesTheStorageHouseAndLightsItsMarker) {
    // The storage house stands from level 3 and opens once the tutorial is over.
    Run(R"({"cmd":"set","key":"LevelCurrent","kind":"int","value":3})");
    Run(R"({"cmd":"set","key":"IdMissionCurrent","kind":"int","value":9})");
    // The level and mission are stored first, so that the restarted farm comes up with them. The
    // circle is looked up only after the restart and its wait, because objects found earlier could
    // belong to the previous scene.
    Run(R"({"cmd":"restart"})");
    Run(R"({"cmd":"wait","seconds":5.5})");
    tb::GameObject* circle = Find("Farm/Buildings/StorageHouse/Circle");
    ASSERT_NE(circle, nullptr);
    const glm::vec3 goal = circle->transform().position();
    json r = Run(json{{"cmd", "walk_to"}, {"x", goal.x}, {"z", goal.z}, {"timeout", 30}}.dump());
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    const glm::vec3 at = Avatar()->transform().position();
    // Arrival is measured on the ground plane, X and Z only, so a difference in height between
    // marker and avatar does not count.
    EXPECT_LT(glm::length(glm::vec2(at.x - goal.x, at.z - goal.z)), AvatarSteering::kArriveDistance);
    EXPECT_NEAR(r["position"][0].get<double>(), at.x, 1e-3);

    json state = Run(R"({"cmd":"state"})");
    EXPECT_NEAR(state["player"]["position"][2].get<double>(), at.z, 1e-3);
    EXPECT_EQ(state["player"]["posture"], "none");

    // Gives the marker time to fade in before its alpha is expected to be full.
    Run(R"({"cmd":"wait","seconds":0.6})");
    auto* area = circle->parent()->GetComponent<CircleArea>();
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(circle->GetComponent<tb::MeshRenderer>()->tint.a, 1.0f, 1e-3f);
}

// Running out of time is an ordinary reply with ok false, an error and the position reached, so
// the caller still learns where the avatar stands.
TEST_F(FarmAvatarTest, WalkToAnUnreachablePointTimesOutWithWhereTheAvatarGotTo) {
    json r = Run(R"({"cmd":"walk_to","x":60,"z":0,"timeout":2})");
    EXPECT_FALSE(r["ok"].get<bool>());
    EXPECT_TRUE(r.contains("error"));
    ASSERT_TRUE(r.contains("position"));
    EXPECT_NEAR(r["position"][0].get<double>(), Avatar()->transform().position().x, 1e-3);
    // The joystick was let go: the avatar stands still afterwards.
    const glm::vec3 a = Avatar()->transform().position();
    Run(R"({"cmd":"frames","n":30})");
    EXPECT_LT(glm::length(Avatar()->transform().position() - a), 0.01f);
}

TEST_F(FarmAvatarTest, PressKeyAndTapGoThroughTheInterfaceAsAFingerWould) {
    json r = Run(R"({"cmd":"press","action":"Harvest"})");
    EXPECT_FALSE(r["ok"].get<bool>()) << "not shown";
    EXPECT_FALSE(Run(R"({"cmd":"press","action":"Nothing"})")["ok"].get<bool>());

    int harvests = 0, videos = 0;
    // One message object serves every post here. After the second post it still holds HarvestAds
    // and the videos counter, which the later repost depends on. The callbacks capture the
    // counters by reference, so they count in this test's own variables.
    MessageUIAction m;
    m.isShow = true;
    m.actionPlayer = AllActionPlayer::Harvest;
    m.action = [&] { ++harvests; };
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(m);
    m.actionPlayer = AllActionPlayer::HarvestAds;
    m.action = [&] { ++videos; };
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(m);
    Run(R"({"cmd":"frames","n":1})");
    EXPECT_EQ(Run(R"({"cmd":"state"})")["actions"], json::array({"Harvest", "HarvestAds"}));

    r = Run(R"({"cmd":"press","action":"HarvestAds"})");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(videos, 1);
    // Pressing one button clears the whole list, Harvest included.
    EXPECT_EQ(Run(R"({"cmd":"state"})")["actions"], json::array());

    // With the panel empty, this puts back HarvestAds alone, so the E key has just that action to
    // run and videos goes from 1 to 2.
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(m);
    EXPECT_TRUE(Run(R"({"cmd":"key","key":"E"})")["ok"].get<bool>());
    EXPECT_EQ(videos, 2);
    EXPECT_FALSE(Run(R"({"cmd":"key","key":"NoSuchKey"})")["ok"].get<bool>());

    // A tap on the world: one frame with the press and release, nothing breaks.
    r = Run(R"({"cmd":"tap","x":100,"y":700})");
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_TRUE(input.Pointer().pressed && input.Pointer().released);
    Run(R"({"cmd":"frames","n":1})");
    EXPECT_FALSE(input.Pointer().pressed);
    // Covers the whole test: neither the press, the key nor the tap ran the other button's
    // callback.
    EXPECT_EQ(harvests, 0);
}

TEST_F(FarmAvatarTest, HoldWalksTheAvatarAndLetsGo) {
    const glm::vec3 a = Avatar()->transform().position();
    json r = Run(R"({"cmd":"hold","x":-1,"y":0,"seconds":1})");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    const glm::vec3 b = Avatar()->transform().position();
    // One second at full speed covers about speed metres. The walk is towards -X, so the start
    // minus the end is positive.
    EXPECT_NEAR(a.x - b.x, Avatar()->speed, 0.3f);
    EXPECT_NEAR(r["position"][0].get<double>(), b.x, 1e-3);
    Run(R"({"cmd":"frames","n":10})");
    EXPECT_LT(glm::length(Avatar()->transform().position() - b), 0.01f);
}

}  // namespace
