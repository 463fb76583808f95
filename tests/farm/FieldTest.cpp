// Crop fields in the real farm: the tutorial field harvested by walking
// over it, sowing that starts growth only with the last tile, the gem price
// of watering, watering and videos that end the growth a tick later, the
// automatic mode of the auto-harvest boost, and resuming after a restart.
// The walk goes through the automation's joystick; where the physics is not
// the point the tests hand the tiles the avatar's action collider directly.
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/Automation.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/data/CatalogueLoader.h"
#include "farm/AutoHarvestManager.h"
#include "farm/FieldController.h"
#include "farm/FieldState.h"
#include "farm/ItemOnField.h"
#include "farm/WeatherManager.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/Image.h"
#include "player/AvatarSteering.h"
#include "player/PlayerController.h"
#include "platform/ui/Text.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using json = nlohmann::ordered_json;
using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// Drives whole games with JSON command lines and checks the crop field's status, its tiles, the
// saved values and what it posts. A test first writes the saves it needs into the store, then
// calls Start, which builds the game on that store and waits out the opening video. After that,
// commands press buttons, walk and pass time, while Enter, Leave and Touch call the field's and
// tiles' trigger handlers directly. The field counts down once a second, so many waits are chosen
// to end just before or just after a tick. Pointers into the game are looked up again after each
// restart.
constexpr const char* kTutorialField = "Farm/Fields/Field_Wheat_1";
// The product's id, which is also its key in the stock reported by the "state" command ("0").
constexpr int kWheat = 0;

// Counts what the fields post: experience, mission steps, stock changes.
struct FieldEvents {
    // Filled together with `exp`: entry i is the game time at which exp[i] was posted.
    std::vector<double> expAt;
    std::vector<float> exp;
    // Sums of the posted counts, not numbers of posts. Sowing by the avatar raises mission0 and
    // harvesting raises mission1.
    int mission0 = 0, mission1 = 0;
    const tb::Engine* engine;
    // Create it after Start, once a game is running, and drop it before that game goes. The tests
    // keep it as a local, so it is destroyed at the end of the body or loop pass, ahead of the
    // next automation.reset().
    explicit FieldEvents(const tb::Engine& e) : engine(&e) {
        EventDispatcher::Instance().RegisterListener<EventID::OnChangeExp>(this, &FieldEvents::OnExp);
        EventDispatcher::Instance().RegisterListener<EventID::OnUpdateMission>(this, &FieldEvents::OnMission);
    }
    ~FieldEvents() {
        Observer::EventDispatcherExtension::RemoveListener<EventID::OnChangeExp>(this, &FieldEvents::OnExp);
        Observer::EventDispatcherExtension::RemoveListener<EventID::OnUpdateMission>(this, &FieldEvents::OnMission);
    }
    void OnExp(float v) {
        exp.push_back(v);
        expAt.push_back(engine->time().time());
    }
    // Steps of missions with other ids are ignored.
    void OnMission(const MessageMission& m) {
        if (m.id == 0) mission0 += m.count;
        if (m.id == 1) mission1 += m.count;
    }
};

// The automation is given references to the store, clock, catalogue and platform, so it is
// declared after them and is destroyed first.
struct FieldTest : ::testing::Test {
    // Held by pointer so that a looping test can swap in an empty store for each case. The
    // automation must be reset before the swap, because it was built on the old store.
    std::unique_ptr<tb::MemoryStore> store = std::make_unique<tb::MemoryStore>();
    tb::FakeClock clock;
    Catalogue catalogue;
    tb::Input input;
    Platform platform;
    std::unique_ptr<Automation> automation;

    // Only the input is set on the platform here; the tests look at state, not at a drawn picture.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
        platform.input = &input;
    }
    void TearDown() override { automation.reset(); }

    // A game on the store as the test prepared it, past the loading screen.
    void Start() {
        // Saves have to be in the store by now. Whatever a test writes later changes the running
        // game's store, not how that game was loaded.
        automation = std::make_unique<Automation>(*store, clock, catalogue, 5, &platform);
        PastTheStartVideo();
        ASSERT_NE(Field(), nullptr);
    }
    // Full-screen videos close as soon as they can (a test that wants one
    // watched says so); the one shown when the farm opens is waited out.
    void PastTheStartVideo() {
        // The policy goes first so that it already holds when the opening video shows. After three
        // seconds the loop polls every half second, up to 30 times (15 s), and the final check
        // fails if a video is still up. The "close" policy stays in force until a test sets
        // another.
        Run(R"({"cmd":"ads","policy":"close"})");
        Run(R"({"cmd":"wait","seconds":3})");
        for (int i = 0; i < 30 && Run(R"({"cmd":"state"})")["ad"]["showing"].get<bool>(); ++i) Wait(0.5);
        ASSERT_FALSE(Run(R"({"cmd":"state"})")["ad"]["showing"].get<bool>());
    }
    // Saves made before the game starts, as a player's earlier runs would have.
    void AfterTutorial() { Kv().SetInt("IdMissionCurrent", 2); }
    // Call before Start: without a saved status the tutorial field would load ripe instead of
    // empty.
    void SaveFieldFree() { Kv().SetText(FieldKey(FieldController::kStatusKey), "free"); }
    // The suffix is the field's world position, x then z with nothing between: 4.5 and -0.5 give
    // "4.5-0.5". It is written out because saves are made before any field exists to ask, so it
    // must follow the field if the layout moves it.
    static std::string FieldKey(const char* key) { return std::string(key) + "4.5-0.5"; }

    // Checks that the reply has an "ok" entry, not that it is true. Callers that need the command
    // to succeed, such as Press and WalkTo, test its value themselves.
    json Run(const std::string& line) {
        json r = json::parse(automation->Execute(line));
        EXPECT_TRUE(r.contains("ok")) << line;
        return r;
    }
    // The tests compare the whole array, so an extra button or a different order fails as well as
    // a missing one.
    json Actions() { return Run(R"({"cmd":"state"})")["actions"]; }
    std::string Posture() { return Run(R"({"cmd":"state"})")["player"]["posture"]; }
    void Press(const char* action) {
        json r = Run(json{{"cmd", "press"}, {"action", action}}.dump());
        ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    }
    void Wait(double seconds) { Run(json{{"cmd", "wait"}, {"seconds", seconds}}.dump()); }
    // Fails the test if the avatar has not arrived within the timeout of 20.
    void WalkTo(float x, float z) {
        json r = Run(json{{"cmd", "walk_to"}, {"x", x}, {"z", z}, {"timeout", 20}}.dump());
        ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    }

    tb::KeyValueStore& Kv() { return *store; }
    tb::Engine& Engine() { return automation->game().engine(); }
    // The first part of the path names a scene root, the rest is searched below it: for
    // "Farm/Fields/Field_Wheat_1" the root "Farm" is asked for "Fields/Field_Wheat_1". Comparing
    // with the slash included keeps a root called "Far" from matching. The first root that matches
    // decides the result, and a path without a slash finds nothing.
    tb::GameObject* Find(const std::string& path) {
        for (const auto& s : Engine().scenes().loadedScenes())
            for (const auto& root : s->roots())
                if (path.rfind(root->name() + "/", 0) == 0) return root->Find(path.substr(root->name().size() + 1));
        return nullptr;
    }
    FieldController* Field() {
        tb::GameObject* g = Find(kTutorialField);
        return g ? g->GetComponent<FieldController>() : nullptr;
    }
    // Needs a loaded field and an index from 0 to 5.
    ItemOnField& Tile(int i) { return *Field()->ListItemOnField[size_t(i)]; }
    PlayerController& Avatar() { return *FieldController::Player(); }
    // The avatar arrives in the field's zone (its body), wherever it stands.
    void Enter() { Field()->OnTriggerEnter(*Avatar().gameObject().GetComponent<tb::CharacterController>()); }
    // Undoes Enter by reporting the exit; the avatar itself does not move.
    void Leave() { Field()->OnTriggerExit(*Avatar().gameObject().GetComponent<tb::CharacterController>()); }
    // The avatar's action collider stays on tile i for one physics step.
    void Touch(int i) {
        // The collider must exist but need not be active, since the handler is called directly.
        // What the touch does depends on what was pressed before: sowing, watering or nothing.
        tb::GameObject* action = Avatar().colliderAction.Get();
        ASSERT_NE(action, nullptr);
        Tile(i).OnTriggerStay(*action->GetComponent<tb::Collider>());
    }
    // The order matters: tile 5 comes last, and it is the last tile that completes a sowing or a
    // watering.
    void TouchAll() {
        for (int i = 0; i < 6; ++i) Touch(i);
    }
    // The last notice shown.
    std::string Notice() {
        // A text no notice would have, so a comparison fails readably instead of reading through a
        // null.
        if (!NotiManager::instance || !NotiManager::instance->txtDes) return "(no notices)";
        return NotiManager::instance->txtDes->text;
    }
    // Gems as the player has them now (the first run writes its own balance).
    void SetGems(int gems) { PlayerPrefSave::SetGem(double(gems)); }
    int Stock() { return PlayerPrefSave::GetTotalProduct(kWheat); }
    // Entry 0 of objStatus is the sprout and entry 1 the ripe crop.
    bool Sprout(int i) { return Tile(i).objStatus[0]->activeSelf(); }
    bool Ripe(int i) { return Tile(i).objStatus[1]->activeSelf(); }
};

TEST_F(FieldTest, WalkingOverTheRipeTutorialFieldHarvestsEveryTileThenOffersSeed) {
    // A level whose need the twelve experience points do not reach: no level-up popup stops the walk.
    Kv().SetInt("LevelCurrent", 3);
    Start();
    FieldEvents events(Engine());
    FieldController& field = *Field();
    EXPECT_EQ(field.currentStatus, StatusField::havest) << "a never-saved tutorial field starts ripe";
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Ripe(i));

    const glm::vec3 centre = field.transform().position();
    WalkTo(centre.x + 0.2f, centre.z + 1.6f);  // the front edge, inside the zone
    EXPECT_TRUE(field.playerOnField);
    EXPECT_EQ(Actions(), json::array({"Harvest"}));
    Press("Harvest");
    EXPECT_EQ(Posture(), "thuhoach");

    // Along the front row, then back along the other.
    const glm::vec3 first = Tile(0).transform().position();
    // Tiles 0 and 5 are opposite corners of the field, so their positions give both rows and both
    // ends of the walk.
    const glm::vec3 last = Tile(5).transform().position();
    // Each leg overshoots the end tile by 0.4, so that the action collider passes right over it.
    // The route enters at the last tile's end, sweeps that row, crosses over and sweeps the first
    // tile's row.
    WalkTo(last.x + 0.4f, last.z);
    WalkTo(first.x - 0.4f, last.z);
    WalkTo(first.x - 0.4f, first.z);
    WalkTo(last.x + 0.4f, first.z);
    // A few more frames let the last contacts be handled before the results are read.
    Run(R"({"cmd":"frames","n":3})");

    EXPECT_EQ(Stock(), 6);
    EXPECT_EQ(Run(R"({"cmd":"state"})")["stock"]["0"], 6);
    // One post per tile, each with the product's own experience, rather than a single sum for the
    // field.
    EXPECT_EQ(events.exp, std::vector<float>(6, catalogue.Product(kWheat)->exp));
    EXPECT_EQ(events.mission1, 6);
    EXPECT_EQ(field.currentStatus, StatusField::free);
    EXPECT_EQ(Kv().GetText(FieldKey(FieldController::kStatusKey), ""), "free");
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Tile(i).onTree);
        EXPECT_EQ(Kv().GetText(Tile(i).FollowPositionKey(ItemOnField::kSaveKey), ""), "False");
    }
    EXPECT_EQ(Actions(), json::array({"Seed"}));
    EXPECT_EQ(Posture(), "free");

    // Walking out hides the panel and the action collider.
    WalkTo(centre.x, centre.z + 5.0f);
    EXPECT_FALSE(field.playerOnField);
    EXPECT_EQ(Actions(), json::array());
    EXPECT_FALSE(Avatar().colliderAction->activeSelf());
}

// One game to sow in: the saved mission id, the growth time it should lead to, and whether the
// water and video buttons are offered.
struct SowCase {
    const char* name;
    int mission;
    float growSeconds;
    bool waterButtons;
};

TEST_F(FieldTest, GrowthStartsOnlyWithTheLastTileSownAndLastsTheTutorialsTwoSecondsOrTheProducts) {
    const std::vector<SowCase> cases = {
        {"tutorial", 0, 2.0f, false},
        {"still the tutorial", 1, 2.0f, false},
        {"after the tutorial", 2, 30.0f, true},
    };
    for (const SowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old game goes before its store is replaced. A new store for each case keeps the
        // previous case's saved growth out of this one.
        automation.reset();
        store = std::make_unique<tb::MemoryStore>();
        Kv().SetInt("IdMissionCurrent", c.mission);
        SaveFieldFree();
        Start();
        FieldEvents events(Engine());
        FieldController& field = *Field();
        ASSERT_EQ(field.currentStatus, StatusField::free);
        Enter();
        EXPECT_EQ(Actions(), json::array({"Seed"}));
        Press("Seed");
        EXPECT_EQ(Posture(), "gieohat");
        for (int i = 0; i < 5; ++i) {
            Touch(i);
            Touch(i);  // staying on a sown tile sows nothing more
            EXPECT_EQ(field.currentStatus, StatusField::free);
            EXPECT_TRUE(Sprout(i));
        }
        // Ten touches but five steps: the repeated touch on each tile added nothing.
        EXPECT_EQ(events.mission0, 5);
        EXPECT_FALSE(field.objTimer->activeSelf());
        Touch(5);
        EXPECT_EQ(events.mission0, 6);
        EXPECT_EQ(field.currentStatus, StatusField::growing);
        EXPECT_EQ(Kv().GetText(FieldKey(FieldController::kStatusKey), ""), "growing");
        // Saved from the start, so a restart before the first tick resumes the whole growth.
        EXPECT_FLOAT_EQ(Kv().GetFloat(FieldKey(FieldController::kTimeKey), -1.0f), c.growSeconds);
        EXPECT_FLOAT_EQ(field.timeMax, c.growSeconds);
        EXPECT_TRUE(field.objTimer->activeSelf());
        EXPECT_EQ(Posture(), "free");
        Run(R"({"cmd":"frames","n":1})");
        if (c.waterButtons) {
            EXPECT_EQ(Actions(), json::array({"Water", "HarvestAds"}));
            // 30 s at a gem per 20 s is 1.5, rounded up to 2.
            EXPECT_EQ(field.gemReduce, 2);
        } else {
            EXPECT_EQ(Actions(), json::array());
            // Entering a growing field in the tutorial offers nothing either.
            Leave();
            Enter();
            EXPECT_EQ(Actions(), json::array());
        }

        // The fill grows with the ticks and the seconds left are saved.
        Wait(1.05);
        // 1.05 s is just past the first tick, so exactly one second has gone: 29 left of 30, or 1
        // left of 2.
        EXPECT_FLOAT_EQ(Kv().GetFloat(FieldKey(FieldController::kTimeKey), -1.0f), c.growSeconds - 1.0f);
        // The fill tweens for a second towards the share done.
        Wait(0.9);
        // Now 1.95 s in, just before the second tick, the tween from the first tick is almost
        // finished. The tolerance is 5% of the target in each case: 0.5 ± 0.025 for two seconds of
        // growth, and about 0.033 ± 0.0017 for thirty.
        EXPECT_NEAR(field.imgTime->fillAmount, 1.0f / c.growSeconds, 0.05f / c.growSeconds);
        // The three waits add up to growSeconds + 0.1, just past the final tick.
        Wait(c.growSeconds - 1.85);
        EXPECT_EQ(field.currentStatus, StatusField::havest);
        EXPECT_FALSE(field.objTimer->activeSelf());
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(Ripe(i));
        EXPECT_EQ(Actions(), json::array({"Harvest"})) << "the avatar still stands in the field";
    }
}

TEST_F(FieldTest, TheWateringPriceIsAGemPerTwentySecondsFromOneToAThousand) {
    const std::vector<std::pair<float, int>> cases = {
        {50.0f, 3}, {10.0f, 1}, {7200.0f, 360}, {0.0f, 1}, {20.0f, 1}, {20.5f, 2}, {19999.0f, 1000}, {1e7f, 1000},
    };
    // The price is seconds / 20 rounded up, then held between 1 and 1000: 50 s gives 2.5 and so 3,
    // 0 s is raised to 1, 19999 s gives 999.95 and so 1000, and 1e7 s is cut to 1000.
    for (const auto& [seconds, gems] : cases) EXPECT_EQ(FieldController::GemReduceFor(seconds), gems) << seconds;
}

TEST_F(FieldTest, WateringEveryTileEndsTheGrowthOneTickLaterWithOrWithoutRain) {
    for (bool rain : {false, true}) {
        SCOPED_TRACE(rain ? "rain" : "no rain");
        automation.reset();
        store = std::make_unique<tb::MemoryStore>();
        AfterTutorial();
        SaveFieldFree();
        Start();
        SetGems(10);
        FieldController& field = *Field();
        Enter();
        Press("Seed");
        TouchAll();
        ASSERT_EQ(field.currentStatus, StatusField::growing);
        // A length of 0 asks for the full default rain, which outlasts this case.
        if (rain) WeatherManager::instance->StartRain(0.0f);
        // Half a second lies between ticks, so the price is still that of the whole 30 s: 2 gems.
        Wait(0.5);
        Press("Water");
        EXPECT_EQ(PlayerPrefSave::Gem(), 10.0 - 2.0);
        EXPECT_TRUE(field.watering);
        EXPECT_EQ(Posture(), "tuoinuoc");
        // A watered tile looks ripe at once, while the field itself goes on growing until the
        // countdown ends.
        for (int i = 0; i < 5; ++i) {
            Touch(i);
            EXPECT_TRUE(Ripe(i));
            EXPECT_FALSE(Sprout(i));
        }
        const float before = field.time;
        EXPECT_GT(before, 20.0f);
        Touch(5);
        // The last watered tile does not finish the growth itself. It sets the time to 1, and the
        // next tick takes that to 0, or to -2 in rain; both end the countdown.
        EXPECT_FLOAT_EQ(field.time, 1.0f);
        EXPECT_EQ(Posture(), "free");
        EXPECT_EQ(field.currentStatus, StatusField::growing);
        // This reaches about 1.48 s after sowing, past the tick at 1 s and before the one at 2 s,
        // so a single tick must have done it.
        Wait(0.98);
        EXPECT_EQ(field.currentStatus, StatusField::havest);
        EXPECT_EQ(Actions(), json::array({"Harvest"}));
    }
}

TEST_F(FieldTest, WateringWithTooFewGemsOnlyShowsTheNotice) {
    AfterTutorial();
    SaveFieldFree();
    Start();
    SetGems(1);
    FieldController& field = *Field();
    Enter();
    Press("Seed");
    TouchAll();
    // The press itself is accepted even though the watering is refused: one gem against a price of
    // two.
    Press("Water");
    EXPECT_EQ(Notice(), LanguageManager::instance->GetValueLanguage(UIController::kTextNoGems));
    EXPECT_EQ(PlayerPrefSave::Gem(), 1.0);
    EXPECT_FALSE(field.watering);
    EXPECT_EQ(Posture(), "free");
    // The refusal must leave the avatar unable to water, so touching a tile has no effect.
    Touch(0);
    EXPECT_FALSE(Tile(0).isWater);
}

TEST_F(FieldTest, AWatchedVideoEndsTheGrowthAtTheNextTickAndAClosedOneChangesNothing) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed");
        automation.reset();
        store = std::make_unique<tb::MemoryStore>();
        AfterTutorial();
        SaveFieldFree();
        Start();
        FieldController& field = *Field();
        Enter();
        Press("Seed");
        TouchAll();
        // Replaces the "close" policy that Start left in force.
        Run(json{{"cmd", "ads"}, {"policy", watch ? "watch" : "close"}}.dump());
        Press("HarvestAds");
        // A video lasts well under the 30 s of growth; a watched one ends it a tick later.
        Wait(20.0);
        if (watch) {
            EXPECT_EQ(field.currentStatus, StatusField::havest);
        } else {
            EXPECT_EQ(field.currentStatus, StatusField::growing) << "no reward, no skip";
            // (A closed video reports nothing at all, so no notice either.)
            EXPECT_NEAR(field.time, 10.0f, 1.0f);
        }
    }
}

TEST_F(FieldTest, AutoHarvestEmptiesARipeFieldEveryHalfSecondThenSowsEveryThirdOfASecond) {
    AfterTutorial();
    Start();
    FieldEvents events(Engine());
    FieldController& field = *Field();
    ASSERT_EQ(field.currentStatus, StatusField::havest);
    ASSERT_FALSE(field.playerOnField);
    ASSERT_NE(AutoHarvestManager::instance, nullptr);
    // Starting with 0 gives the boost its default length, well beyond the six seconds watched
    // below.
    AutoHarvestManager::instance->StartAutoHarvest(0.0f);

    // Game time of each sowing: a free field's tile showing its sprout.
    std::vector<double> sownAt;
    // Steps a frame at a time to catch each sowing when it happens. From the first harvest to the
    // last sowing takes about 2.5 + 0.5 + 1.5 = 4.5 s, so the limit of 360 frames leaves room for
    // the delay before the first one.
    for (int frame = 0; frame < 6 * 60 && field.currentStatus != StatusField::growing; ++frame) {
        Run(R"({"cmd":"frames","n":1})");
        int sown = 0;
        // Sprouts are counted only while the field is free.
        for (int i = 0; i < 6; ++i) sown += field.currentStatus == StatusField::free && Sprout(i) ? 1 : 0;
        // The sixth sowing turns the field to growing in the same frame, when the line above
        // counts none, so the count is set to 6 here.
        if (field.currentStatus == StatusField::growing) sown = 6;
        while (int(sownAt.size()) < sown) sownAt.push_back(Engine().time().time());
    }
    EXPECT_EQ(field.currentStatus, StatusField::growing);
    EXPECT_EQ(Stock(), 6);
    ASSERT_EQ(events.expAt.size(), 6u);
    // The tolerance of 0.02 s is a little over one frame at 60 frames a second.
    for (size_t i = 1; i < events.expAt.size(); ++i) EXPECT_NEAR(events.expAt[i] - events.expAt[i - 1], 0.5, 0.02);
    ASSERT_EQ(sownAt.size(), 6u);
    // The first sowing waits out one more harvest interval; the shorter 0.3 s spacing applies
    // between sowings.
    EXPECT_NEAR(sownAt[0] - events.expAt.back(), 0.5, 0.02);
    for (size_t i = 1; i < sownAt.size(); ++i) EXPECT_NEAR(sownAt[i] - sownAt[i - 1], 0.3, 0.02);
    EXPECT_EQ(events.mission0 + events.mission1, 0) << "no mission progress in automatic mode";
    EXPECT_EQ(Actions(), json::array()) << "nothing posted for an avatar that is not there";
}

TEST_F(FieldTest, ARestartDuringGrowthResumesTheSavedSecondsWithSproutsAgain) {
    AfterTutorial();
    SaveFieldFree();
    Start();
    SetGems(10);
    Enter();
    Press("Seed");
    TouchAll();
    Press("Water");
    // Two of six tiles are watered, so the watering is unfinished and the countdown runs on at its
    // normal pace. The restart must then forget both the watering and the ripe look of these two.
    Touch(0);
    Touch(1);
    ASSERT_TRUE(Ripe(0));
    Wait(5.0);
    const float saved = Kv().GetFloat(FieldKey(FieldController::kTimeKey), -1.0f);
    EXPECT_FLOAT_EQ(saved, 25.0f);

    // The old field is gone after this, so it is looked up again. Waiting out the start takes
    // about three seconds, during which the resumed countdown falls from 25 to about 22.
    Run(R"({"cmd":"restart"})");
    PastTheStartVideo();
    FieldController& field = *Field();
    EXPECT_EQ(field.currentStatus, StatusField::growing);
    EXPECT_TRUE(field.objTimer->activeSelf());
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Sprout(i)) << i;
        EXPECT_FALSE(Ripe(i)) << i;
        EXPECT_FALSE(Tile(i).isWater);
        EXPECT_TRUE(Tile(i).onTree);
    }
    // Time away does not count: the countdown goes on from the save.
    EXPECT_NEAR(field.time, saved - 3.0f, 1.0f);
    // With about 22 of 30 seconds left the share done is near 0.27; a bar starting again from
    // empty would be lower.
    EXPECT_GT(field.imgTime->fillAmount, 0.1f) << "the fill shows the share of the whole growth";
    Wait(double(field.time) + 0.1);
    EXPECT_EQ(field.currentStatus, StatusField::havest);
    EXPECT_EQ(Actions(), json::array()) << "nobody in the field";
}

// A growth resumed at load that ripens while the avatar stands in the field
// puts it to harvesting at once, with no button to press.
TEST_F(FieldTest, AResumedGrowthRipeningUnderTheAvatarSwitchesItToHarvesting) {
    AfterTutorial();
    SaveFieldFree();
    Start();
    Enter();
    Press("Seed");
    TouchAll();
    Wait(3.0);
    Run(R"({"cmd":"restart"})");
    PastTheStartVideo();
    FieldController& field = *Field();
    ASSERT_EQ(field.currentStatus, StatusField::growing);
    // The avatar has to be put in the field again, as the restart does not keep it there.
    Enter();
    EXPECT_NE(Posture(), "thuhoach");
    Wait(double(field.time) + 0.1);
    EXPECT_EQ(field.currentStatus, StatusField::havest);
    EXPECT_EQ(Posture(), "thuhoach");
    // Looks just for the harvest button, so other actions on offer would not fail the test.
    for (const json& a : Actions()) EXPECT_NE(a, "Harvest") << "no button: it harvests straight away";
}

TEST_F(FieldTest, AFarmWorkerClearsRipeTilesForNothingAndSowsFreeOnes) {
    AfterTutorial();
    Start();
    FieldEvents events(Engine());
    FieldController& field = *Field();
    tb::GameObject& staff = Engine().scenes().GetActiveScene()->CreateObject("FarmStaff");
    // The worker is a plain object with this tag and a trigger collider, and it reaches the tiles
    // through OnTriggerEnter, where the avatar's collider uses OnTriggerStay.
    staff.SetTag("FarmStaff");
    auto& body = staff.AddComponent<tb::BoxCollider>();
    body.isTrigger = true;

    ASSERT_EQ(field.currentStatus, StatusField::havest);
    for (int i = 0; i < 6; ++i) Tile(i).OnTriggerEnter(body);
    EXPECT_EQ(Stock(), 0);
    EXPECT_TRUE(events.exp.empty());
    EXPECT_EQ(field.currentStatus, StatusField::havest) << "the worker changes no status";
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Ripe(i));
        EXPECT_FALSE(Tile(i).onTree);
    }

    // The worker left the status ripe, so the test frees the field itself to give the worker
    // something to sow.
    field.ChangeItemOnField(StatusField::free);
    for (int i = 0; i < 6; ++i) Tile(i).OnTriggerEnter(body);
    // Sowing by the worker does start the growth with the last tile, just as the avatar's does.
    EXPECT_EQ(field.currentStatus, StatusField::growing);
    EXPECT_EQ(events.mission0, 0) << "no mission progress for the worker's sowing";
}

TEST_F(FieldTest, ASavedStatusThatNamesNothingMakesTheFieldFree) {
    // "ripe" is not one of the status names; the ripe status is saved as "havest". An unknown name
    // is thus treated differently from no save at all, which would give a ripe field.
    Kv().SetText(FieldKey(FieldController::kStatusKey), "ripe");
    Start();
    EXPECT_EQ(Field()->currentStatus, StatusField::free);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Ripe(i));
        EXPECT_FALSE(Tile(i).onTree);
    }
}

TEST_F(FieldTest, TheFieldSnapshotListsEveryFieldWithItsTiles) {
    Start();
    const std::vector<FieldSnapshot> fields = DescribeFields(Engine());
    ASSERT_EQ(fields.size(), 1u) << "only the bought fields are active";
    EXPECT_EQ(fields[0].name, "Field_Wheat_1");
    EXPECT_EQ(fields[0].status, "havest");
    ASSERT_EQ(fields[0].tiles.size(), 6u);
    EXPECT_TRUE(fields[0].tiles[0].onTree);
    // Tile positions are in world space, like the field's own below.
    EXPECT_EQ(fields[0].tiles[0].position, Tile(0).transform().position());
    EXPECT_EQ(fields[0].path, kTutorialField);
    EXPECT_EQ(fields[0].position, Field()->transform().position());
    EXPECT_EQ(fields[0].secondsLeft, 0.0f) << "not growing";
}

}  // namespace
