// Fruit trees in the real farm (the apple tree, bought): the tapping harvest
// and its fruit count, experience paid once, the close-up and the hint, the
// shake's sides, auto-harvest, finishing the growth by gems or video, rain,
// resuming after a restart, the grow-in and the falling fruit's extra pull.
// Zone entries hand the tree the avatar's body directly; taps go through the
// automation's keys and pointer.
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/Automation.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "core/data/CatalogueLoader.h"
#include "farm/AutoHarvestManager.h"
#include "farm/TreeController.h"
#include "farm/TreeGrowUp.h"
#include "farm/UITree.h"
#include "farm/WeatherManager.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using json = nlohmann::ordered_json;
using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// Plays the harvest and growth of one fruit tree inside a real game and checks the tree's public
// fields, the offered actions, the stock and the saved keys. SetUp only prepares the store; Start
// then builds the game, learns the tree's position-based keys, writes the wanted state under them
// and restarts so that the tree loads it. Commands go in as JSON lines through Run, while Enter
// and Leave call the tree's trigger handlers directly. Time passes only through Wait and frame
// commands, so the waits between presses decide which of them drop a fruit.
constexpr const char* kAppleTree = "AppleTree";
constexpr const char* kAppleLot = "Tree_Apple";
constexpr int kApple = 5;

// Keeps every amount in order of arrival, so one comparison can check both how much was paid and
// how often. The listener is registered under this object's address and must be removed before the
// object goes, as the dispatcher outlives it.
struct ExpRecorder {
    std::vector<float> exp;
    ExpRecorder() { EventDispatcher::Instance().RegisterListener<EventID::OnChangeExp>(this, &ExpRecorder::On); }
    ~ExpRecorder() { Observer::EventDispatcherExtension::RemoveListener<EventID::OnChangeExp>(this, &ExpRecorder::On); }
    void On(float v) { exp.push_back(v); }
};

// The automation is handed the store, clock, catalogue and platform, so it is declared after them
// and is destroyed first.
struct TreeTest : ::testing::Test {
    std::unique_ptr<tb::MemoryStore> store = std::make_unique<tb::MemoryStore>();
    tb::FakeClock clock;
    Catalogue catalogue;
    tb::Input input;
    Platform platform;
    std::unique_ptr<Automation> automation;
    // Empty until Start has found a live tree, since both keys contain its position.
    std::string statusKey, timeKey;  // the apple tree's saved keys

    // Fills the store but starts no game, which leaves a test free to add to the save before
    // Start. The video test also calls it by hand to prepare a second, fresh store.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
        platform.input = &input;
        // Past the tutorial, on a level the apple tree's experience does
        // not complete (no level-up popup takes the taps), the tree bought.
        store->SetInt("IdMissionCurrent", 2);
        store->SetInt("LevelCurrent", 8);
        // Gives the key "UnlockItemTree_Apple".
        store->SetInt(std::string("UnlockItem") + kAppleLot, 1);
        // The tutorial field busy growing: auto-harvest leaves it be.
        store->SetText("statusField4.5-0.5", "growing");
        // Far more than the time any test here lets pass, so the field cannot ripen in the middle
        // of one.
        store->SetFloat("TimeCooldown4.5-0.5", 1000.0f);
    }
    void TearDown() override { automation.reset(); }

    // A game on the store as prepared, past the loading screen; `saved`
    // sets the tree's own keys first (they hang off its map position).
    void Start(const std::string& status = "", float timeGrow = 0.0f) {
        // The first run only serves to find the tree and its keys. With an empty status it is also
        // the run under test.
        automation = std::make_unique<Automation>(*store, clock, catalogue, 5, &platform);
        PastTheStartVideo();
        ASSERT_NE(Tree(), nullptr);
        statusKey = Tree()->FollowPositionKey(TreeController::kStatusKey);
        timeKey = Tree()->FollowPositionKey(TreeController::kTimeKey);
        if (status.empty()) return;
        // The running tree has already loaded its state, so the values written here count only
        // from the restart on. A "havest" start leaves timeGrow at its default and therefore saves
        // a growth time of 0.
        store->SetText(statusKey, status);
        store->SetFloat(timeKey, timeGrow);
        Restart();
    }
    // Tests that restart call Tree() again afterwards instead of keeping a reference from the
    // earlier run. The helper returns void because ASSERT_ macros can only leave a void function.
    void Restart() {
        Run(R"({"cmd":"restart"})");
        PastTheStartVideo();
        ASSERT_NE(Tree(), nullptr);
    }
    // Leaves the ad policy at "close"; a test that wants another one must set it after Start or
    // Restart.
    void PastTheStartVideo() {
        Run(R"({"cmd":"ads","policy":"close"})");
        // The wait comes before the polling because a video that is not up yet also reads as not
        // showing, which would end the loop at once. The loop then allows up to 30 x 0.5 = 15 s
        // more.
        Run(R"({"cmd":"wait","seconds":3})");
        for (int i = 0; i < 30 && Run(R"({"cmd":"state"})")["ad"]["showing"].get<bool>(); ++i) Wait(0.5);
        ASSERT_FALSE(Run(R"({"cmd":"state"})")["ad"]["showing"].get<bool>());
    }

    // Checks only that the reply has an "ok" field, not that it is true. Callers that depend on
    // success, such as Press, look at the value themselves.
    json Run(const std::string& line) {
        json r = json::parse(automation->Execute(line));
        EXPECT_TRUE(r.contains("ok")) << line;
        return r;
    }
    // The tests compare the whole array, so the order in which actions are offered matters as well
    // as which ones.
    json Actions() { return Run(R"({"cmd":"state"})")["actions"]; }
    void Press(const char* action) {
        json r = Run(json{{"cmd", "press"}, {"action", action}}.dump());
        ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    }
    void Wait(double seconds) { Run(json{{"cmd", "wait"}, {"seconds", seconds}}.dump()); }
    void Space() { Run(R"({"cmd":"key","key":"Space"})"); }
    // A tap on the farm, clear of the panels.
    void Tap() { Run(R"({"cmd":"tap","x":270,"y":300})"); }
    // A primary-pointer tap on the middle of a visible button, as a finger makes it.
    void TapButton(const std::string& name) {
        const json ui = Run(R"({"cmd":"ui"})");
        for (const json& e : ui["elements"]) {
            const std::string path = e["path"];
            // Matches the end of the path, so a button is found wherever its panel hangs. The
            // length test must come first: the unsigned subtraction below it would wrap round for
            // a path shorter than the name.
            if (e["type"] != "Button" || path.size() < name.size() ||
                path.compare(path.size() - name.size(), name.size(), name) != 0)
                continue;
            // The rectangle is x, y, width, height: [100, 400, 80, 40] is tapped at (140, 420).
            const json& r = e["rect"];
            Run(json{{"cmd", "tap"},
                     {"x", r[0].get<double>() + r[2].get<double>() / 2},
                     {"y", r[1].get<double>() + r[3].get<double>() / 2}}
                    .dump());
            return;
        }
        ADD_FAILURE() << "no button " << name << " on screen";
    }

    tb::Engine& Engine() { return automation->game().engine(); }
    // Searches every loaded scene and goes by the object's name, because the component type alone
    // does not tell one tree from another. Gives null when no tree has that name.
    TreeController* Tree() {
        for (const auto& s : Engine().scenes().loadedScenes())
            for (const auto& root : s->roots()) {
                std::vector<TreeController*> trees;
                root->GetComponentsInChildren<TreeController>(trees);
                for (TreeController* t : trees)
                    if (t->gameObject().name() == kAppleTree) return t;
            }
        return nullptr;
    }
    PlayerController& Avatar() { return *GameManager::instance->player->GetComponent<PlayerController>(); }
    tb::Collider& Body() { return *Avatar().gameObject().GetComponent<tb::CharacterController>(); }
    // Calling the handler directly moves nobody, so a test may enter twice without leaving; the
    // gem test does this to have the price worked out again.
    void Enter() { Tree()->OnTriggerEnter(Body()); }
    void Leave() { Tree()->OnTriggerExit(Body()); }
    // A missing hint object or popup counts as not shown.
    bool HintShown() {
        UITree* hint = Engine().scenes().FindObjectOfType<UITree>();
        return hint && hint->Popup && hint->Popup->IsShown();
    }
    bool CloseUp() { return Tree()->CameraView->activeSelf(); }
    std::string Notice() {
        if (!NotiManager::instance || !NotiManager::instance->txtDes) return "(no notices)";
        return NotiManager::instance->txtDes->text;
    }
    int Stock() { return PlayerPrefSave::GetTotalProduct(kApple); }
    float TimeProduce() { return catalogue.Product(kApple)->timeProduce; }
};

TEST_F(TreeTest, FiveFruitsTakeSixSpacedTapsAndPayStockOnceAndExperienceOnce) {
    Start("havest");
    TreeController& tree = *Tree();
    ASSERT_EQ(tree.listFruitOnTree.size(), 5u);
    EXPECT_EQ(tree.FruitsOnTree(), 5);
    EXPECT_TRUE(tree.readyMark->activeSelf());
    const int stockBefore = Stock();
    // Created after Start, so only experience paid from here on is recorded.
    ExpRecorder exp;

    Enter();
    EXPECT_EQ(Actions(), json::array({"HarvestTree"}));
    // A finger on the button starts the game; that press is the button's, no shake.
    TapButton("BtnHarvestTree");
    Run(R"({"cmd":"frames","n":1})");
    EXPECT_TRUE(tree.isActionHarvest);
    EXPECT_TRUE(CloseUp());
    EXPECT_TRUE(HintShown());
    EXPECT_FALSE(tree.readyMark->activeSelf());
    EXPECT_EQ(tree.FruitsOnTree(), 5);

    // A press 0.55 s after the previous one drops a fruit, a press 0.2 s later does not. Each
    // round checks both, so five rounds of two presses bring down exactly five fruits.
    for (int fruit = 1; fruit <= 5; ++fruit) {
        SCOPED_TRACE(fruit);
        Wait(0.55);
        // Alternate keys and the pointer: each is one qualifying press.
        if (fruit % 2) Space(); else Tap();
        EXPECT_EQ(tree.FruitsOnTree(), 5 - fruit);
        // Fallen fruits are collected in fruitTemp while the harvest lasts, so the two counts
        // together stay at five.
        EXPECT_EQ(int(tree.fruitTemp.size()), fruit);
        // A press right after only shakes.
        Wait(0.2);
        Space();
        EXPECT_EQ(tree.FruitsOnTree(), 5 - fruit);
    }
    EXPECT_EQ(Stock(), stockBefore) << "the fruits count only once the harvest ends";
    EXPECT_TRUE(exp.exp.empty());
    // The sixth spaced press finds the tree bare, and it is this one that ends the harvest and
    // pays.
    Wait(0.55);
    Space();

    EXPECT_FALSE(tree.isActionHarvest);
    EXPECT_EQ(Stock(), stockBefore + 5);
    // Comparing with a one-element list checks amount and count together: the product's experience
    // is paid once for the harvest, not once per fruit.
    EXPECT_EQ(exp.exp, std::vector<float>{catalogue.Product(kApple)->exp});
    EXPECT_EQ(tree.statusTree, StatusTree::growing);
    EXPECT_EQ(store->GetText(statusKey, ""), "growing");
    // The full growth time is in the store as soon as the harvest ends, before any growth tick.
    EXPECT_FLOAT_EQ(store->GetFloat(timeKey, 0.0f), TimeProduce());
    EXPECT_FALSE(CloseUp());
    EXPECT_FALSE(HintShown());
    // Still in the zone: the shortcuts are offered at once, gems first.
    EXPECT_EQ(Actions(), json::array({"ReduceTimeFruitGem", "ReduceTimeFruitAds"}));
    // Further presses do nothing to a growing tree.
    Wait(0.6);
    Space();
    EXPECT_EQ(Stock(), stockBefore + 5);
    EXPECT_EQ(exp.exp.size(), 1u);
}

// Each press picks a new angle of 1 to 5 in size, with the sign going +, -, +, -. The presses are
// 0.1 s apart so that each arrives while the tree may still be moving from the one before.
TEST_F(TreeTest, ShakesLeanToThePositiveSideFirstThenAlternate) {
    Start("havest");
    TreeController& tree = *Tree();
    Enter();
    Press("HarvestTree");
    std::vector<float> angles;
    for (int i = 0; i < 4; ++i) {
        Wait(0.1);
        Space();
        angles.push_back(tree.rd);
    }
    ASSERT_EQ(angles.size(), 4u);
    for (size_t i = 0; i < angles.size(); ++i) {
        SCOPED_TRACE(i);
        const float size = std::abs(angles[i]);
        EXPECT_GE(size, 1.0f);
        EXPECT_LE(size, 5.0f);
        EXPECT_EQ(angles[i] > 0.0f, i % 2 == 0);
    }
    // Quick taps never add up to a tilt: it comes back upright.
    Wait(0.6);
    const glm::quat rest = tree.objShake->transform().localRotation();
    // An upright rotation has w = 1 or -1, hence the absolute value. The tolerance of 1e-4 allows
    // a leftover tilt of about 1.6 degrees.
    EXPECT_NEAR(std::abs(rest.w), 1.0f, 1e-4f);
}

// Leaving takes away the hint and the close-up but not the harvest itself, which stays under way
// until the tree is bare.
TEST_F(TreeTest, LeavingDuringAHarvestClosesTheHintAndCloseUpButTapsStillDropFruits) {
    Start("havest");
    TreeController& tree = *Tree();
    const int stockBefore = Stock();
    Enter();
    Press("HarvestTree");
    Wait(0.55);
    Space();
    ASSERT_EQ(tree.FruitsOnTree(), 4);
    Leave();
    Run(R"({"cmd":"frames","n":1})");
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(CloseUp());
    EXPECT_TRUE(tree.isActionHarvest);
    // Four fruits are left, so four taps drop them and the fifth ends the harvest.
    for (int i = 0; i < 5; ++i) {
        Wait(0.55);
        Tap();
    }
    EXPECT_FALSE(tree.isActionHarvest);
    EXPECT_EQ(Stock(), stockBefore + 5);
    EXPECT_EQ(Actions(), json::array()) << "nothing offered to an avatar that left";
}

// With two fruits down and three left, four more presses must be enough: three drops and the one
// that ends it. Had the second start put all five back, the harvest would still be running after
// them.
TEST_F(TreeTest, PressingHarvestAgainMidHarvestKeepsTheFruitsAlreadyDown) {
    Start("havest");
    TreeController& tree = *Tree();
    const int stockBefore = Stock();
    Enter();
    Press("HarvestTree");
    for (int i = 0; i < 2; ++i) {
        Wait(0.55);
        Space();
    }
    ASSERT_EQ(tree.FruitsOnTree(), 3);
    // Walking out and back in offers the harvest again; taking it goes on.
    Leave();
    Enter();
    Press("HarvestTree");
    EXPECT_TRUE(CloseUp());
    for (int i = 0; i < 4; ++i) {
        Wait(0.55);
        Space();
    }
    EXPECT_FALSE(tree.isActionHarvest);
    EXPECT_EQ(Stock(), stockBefore + 5) << "each fruit of the tree counted once";
}

// Auto-harvest needs no presses, but it keeps the same rule as tapping: five drops, then one
// further interval before the harvest ends and pays.
TEST_F(TreeTest, AutoHarvestEmptiesARipeTreeOneFruitPerIntervalWithoutHintOrCloseUp) {
    Start("havest");
    TreeController& tree = *Tree();
    const int stockBefore = Stock();
    ExpRecorder exp;
    Enter();
    AutoHarvestManager::instance->StartAutoHarvest(0.0f);
    Run(R"({"cmd":"frames","n":1})");
    EXPECT_TRUE(tree.isActionHarvest);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(CloseUp());

    // One fruit on the first frame more than half a second after the last.
    std::vector<int> left;
    // Each round lasts 0.55 s and six rounds 3.3 s, which covers five drops and the closing
    // interval at a little over 0.5 s each. The first sample is taken 0.25 s in and already misses
    // one fruit, so the first drop does not wait a full interval.
    for (int i = 0; i < 6; ++i) {
        Wait(0.25);
        left.push_back(tree.FruitsOnTree());
        Wait(0.3);
    }
    EXPECT_EQ(left.front(), 4);
    EXPECT_EQ(tree.FruitsOnTree(), 0);
    EXPECT_EQ(tree.statusTree, StatusTree::growing) << "ends one drop interval after the last fruit";
    EXPECT_EQ(Stock(), stockBefore + 5);
    EXPECT_EQ(exp.exp.size(), 1u);
    EXPECT_FALSE(HintShown());
}

// The avatar never enters the zone here, so the harvest starts from the ripening alone.
TEST_F(TreeTest, AutoHarvestStartsOnATreeThatRipensWhileItRuns) {
    Start("growing", 30.0f);
    TreeController& tree = *Tree();
    const int stockBefore = Stock();
    AutoHarvestManager::instance->StartAutoHarvest(0.0f);
    bool harvested = false;
    // Up to 40 s of waiting for a growth of 30 s. Looking every 0.5 s cannot miss the harvest,
    // which takes several drop intervals.
    for (int i = 0; i < 80 && !harvested; ++i) {
        Wait(0.5);
        harvested = tree.isActionHarvest;
    }
    ASSERT_TRUE(harvested);
    EXPECT_FALSE(HintShown());
    // Long enough for five drops and the closing interval.
    Wait(3.5);
    EXPECT_EQ(Stock(), stockBefore + 5);
    EXPECT_EQ(tree.statusTree, StatusTree::growing);
}

TEST_F(TreeTest, GemsFinishTheGrowthAtTheNextTickAndAreChargedOnce) {
    Start("growing", 50.0f);
    TreeController& tree = *Tree();
    Enter();
    EXPECT_EQ(Actions(), json::array({"ReduceTimeFruitGem", "ReduceTimeFruitAds"}));
    // Part of the 50 s has passed during the start; any rest above 40 s and up to 60 s costs 3,
    // for example 46 / 20 = 2.3, rounded up.
    EXPECT_EQ(tree.gemReduce, 3) << "one gem per 20 s left, rounded up";

    // One gem short of the price, so the press must leave both the gems and the growth as they
    // were.
    PlayerPrefSave::SetGem(2.0);
    Press("ReduceTimeFruitGem");
    EXPECT_EQ(Notice(), LanguageManager::instance->GetValueLanguage(LanguageId::NotEnoughGems));
    EXPECT_EQ(PlayerPrefSave::Gem(), 2.0);
    EXPECT_GT(tree.time, 40.0f);

    PlayerPrefSave::SetGem(10.0);
    Enter();  // the price is worked out afresh on arrival
    Press("ReduceTimeFruitGem");
    EXPECT_EQ(PlayerPrefSave::Gem(), 10.0 - tree.gemReduce);
    // Paying does not ripen the tree on the spot: it leaves one second, and the next tick takes
    // the usual path to ripe.
    EXPECT_FLOAT_EQ(tree.time, 1.0f);
    const double afterPay = PlayerPrefSave::Gem();
    // Called directly, so the check does not depend on whether the button is still offered.
    tree.ReduceTimeByGem();
    EXPECT_EQ(PlayerPrefSave::Gem(), afterPay) << "a second press before it ripens charges nothing";
    Wait(1.0);
    EXPECT_EQ(tree.statusTree, StatusTree::havest);
    EXPECT_EQ(tree.FruitsOnTree(), 5);
    EXPECT_EQ(Actions(), json::array({"HarvestTree"}));
}

// In 20 s a growth of 100 s cannot finish by itself, so a ripe tree can only come from the reward.
TEST_F(TreeTest, AWatchedVideoFinishesTheGrowthAndAClosedOneChangesNothing) {
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "watched" : "closed");
        // The running game was given the old store and must be gone before that store is replaced.
        // SetUp then fills the new one again.
        automation.reset();
        store = std::make_unique<tb::MemoryStore>();
        SetUp();
        Start("growing", 100.0f);
        TreeController& tree = *Tree();
        Enter();
        // Set after Start, which leaves the policy at "close".
        Run(json{{"cmd", "ads"}, {"policy", watch ? "watch" : "close"}}.dump());
        Press("ReduceTimeFruitAds");
        Wait(20.0);
        if (watch) {
            EXPECT_EQ(tree.statusTree, StatusTree::havest);
            EXPECT_EQ(Actions(), json::array({"HarvestTree"}));
        } else {
            EXPECT_EQ(tree.statusTree, StatusTree::growing) << "no reward, no skip";
            // Start lets at most 18 s pass and the wait here is 20 s, so plain growth still leaves
            // more than 60.
            EXPECT_GT(tree.time, 60.0f);
        }
    }
}

// Four seconds at 3 s per tick make 12; the tolerance allows for one tick more or less, depending
// on where in a second the rain begins. The saved time must follow the tree's own at every tick.
TEST_F(TreeTest, RainTakesThreeSecondsAPerTick) {
    Start("growing", 100.0f);
    TreeController& tree = *Tree();
    const float before = tree.time;
    WeatherManager::instance->StartRain(0.0f);
    Wait(4.0);
    EXPECT_NEAR(before - tree.time, 12.0f, 3.1f);
    EXPECT_FLOAT_EQ(store->GetFloat(timeKey, 0.0f), tree.time);
}

TEST_F(TreeTest, ARestartResumesTheGrowthLeftAndLosesAHarvestUnderWay) {
    Start("growing", 100.0f);
    Wait(5.0);
    const float left = Tree()->time;
    clock.Advance(3600);  // time away does not count
    Restart();
    EXPECT_EQ(Tree()->statusTree, StatusTree::growing);
    // The restart itself plays at least 3 s of growth before the tree is looked at, hence the
    // allowance.
    EXPECT_NEAR(Tree()->time, left, 4.0f);
    EXPECT_TRUE(Tree()->objTimer->activeSelf());
    EXPECT_FALSE(Tree()->readyMark->activeSelf());

    // Ripe: every fruit back on the tree, even after a harvest was begun.
    store->SetText(statusKey, "havest");
    Restart();
    const int stockBefore = Stock();
    Enter();
    Press("HarvestTree");
    for (int i = 0; i < 3; ++i) {
        Wait(0.55);
        Space();
    }
    // Three fruits are down but nothing has been paid, as stock is only added when the harvest
    // ends. After the restart all five hang again and the stock is unchanged, so none is lost or
    // counted twice.
    ASSERT_EQ(Tree()->FruitsOnTree(), 2);
    Restart();
    EXPECT_EQ(Tree()->statusTree, StatusTree::havest);
    EXPECT_EQ(Tree()->FruitsOnTree(), 5);
    EXPECT_FALSE(Tree()->isActionHarvest);
    EXPECT_FALSE(Tree()->objTimer->activeSelf());
    EXPECT_EQ(Stock(), stockBefore);
}

// Start saved a growth time of 0 with the ripe status. Unless the end of the harvest saves the new
// time itself, the restart would read that 0 instead of the whole growth.
TEST_F(TreeTest, ARestartJustAfterAHarvestResumesTheWholeGrowth) {
    Start("havest");
    Enter();
    Press("HarvestTree");
    for (int i = 0; i < 6; ++i) {
        Wait(0.55);
        Space();
    }
    ASSERT_EQ(Tree()->statusTree, StatusTree::growing);
    // Within the first second: no tick has saved the new growth yet.
    Restart();
    EXPECT_EQ(Tree()->statusTree, StatusTree::growing);
    EXPECT_GT(Tree()->time, TimeProduce() - 10.0f);
}

// An unknown status text falls back to growing and still uses the saved time, rather than starting
// the growth over.
TEST_F(TreeTest, AStatusThatIsNoNameGrowsFromTheSavedTime) {
    Start("ripe?", 30.0f);
    EXPECT_EQ(Tree()->statusTree, StatusTree::growing);
    EXPECT_NEAR(Tree()->time, 30.0f, 4.0f);
}

TEST_F(TreeTest, AFallenFruitDropsFasterThanGravityAlone) {
    Start("havest");
    TreeController& tree = *Tree();
    Enter();
    Press("HarvestTree");
    Wait(0.55);
    Space();
    ASSERT_EQ(tree.fruitTemp.size(), 1u);
    tb::GameObject* fruit = tree.fruitTemp.front().Get();
    ASSERT_NE(fruit, nullptr);
    const float top = fruit->transform().position().y;
    // The fruit needs room to fall the 0.4 m asked for below before it can land.
    ASSERT_GT(top, 0.8f);
    Wait(0.15);
    // Gravity alone: 0.11 m in 0.15 s; with the extra 50 units/s^2 over 0.6 m.
    EXPECT_LT(fruit->transform().position().y, top - 0.4f);
}

// The second call comes while the tree is still small. The animation must aim at the remembered
// originScale; taking the current scale as its goal would leave the tree undersized for good.
TEST_F(TreeTest, TheGrowInEndsOnTheTreesOwnScaleEvenWhenPlayedAgainMidway) {
    Start("havest");
    TreeGrowUp* grow = Tree()->gameObject().GetComponent<TreeGrowUp>();
    ASSERT_NE(grow, nullptr);
    const glm::vec3 full = grow->originScale;
    grow->ScaleFunction();
    EXPECT_LT(Tree()->transform().localScale().x, full.x * 0.1f);
    Wait(0.2);
    grow->ScaleFunction();
    Wait(2.0);
    const glm::vec3 now = Tree()->transform().localScale();
    EXPECT_NEAR(now.x, full.x, 1e-4f);
    EXPECT_NEAR(now.y, full.y, 1e-4f);
}

}  // namespace
