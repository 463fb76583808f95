// Production machines on a small farm of one machine with three lines
// (A 100 s, B 60 s, C 80 s): materials taken at once, the queue in list
// order, one run at a time, collecting, the tutorial's short runs, rain,
// and the catch-up on start from the time the game was left.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FarmWorld.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "farm/ItemUIMachine.h"
#include "farm/MachineController.h"
#include "farm/WeatherManager.h"
#include "platform/clock/DateTimeText.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;
using farmtest::FarmWorld;

namespace {

// Products carry no id of their own here: an id is the place in the catalogue list, so these
// numbers must follow the order of the add calls in SmallCatalogue.
constexpr int kWheat = 0, kEgg = 1, kCarrot = 2;
constexpr int kA = 3, kB = 4, kC = 5;
// Differs from the experience of every other product below, so a reward of 8 can only have come
// from the carrot entry.
constexpr float kCarrotExp = 8.0f;
using S = StatusMachine;

Catalogue SmallCatalogue() {
    Catalogue c;
    auto add = [&c](const char* name, float time, float exp) {
        ItemProduct p;
        p.name = name;
        p.timeProduce = time;
        p.exp = exp;
        c.dataProduct.listProduct.push_back(p);
    };
    add("wheat", 30, 2);
    add("egg", 60, 6);
    add("carrot", 120, kCarrotExp);
    add("A", 100, 20);
    add("B", 60, 15);
    add("C", 80, 18);
    return c;
}

// What the machine posts.
struct MachineEvents {
    // Whole messages and single experience values are kept, not totals, so a test can check both
    // how many were posted and what each one held.
    std::vector<MessageBuyMoreProduct> buyMore;
    std::vector<float> exp;
    int mission4 = 0, mission5 = 0, productChanges = 0;
    // Listening starts at construction. Tests create the recorder after stocking the farm, so that
    // it holds only what the machine itself causes.
    MachineEvents() {
        auto& bus = EventDispatcher::Instance();
        bus.RegisterListener<EventID::OnBuyMoreProduct>(this, &MachineEvents::OnBuyMore);
        bus.RegisterListener<EventID::OnChangeExp>(this, &MachineEvents::OnExp);
        bus.RegisterListener<EventID::OnUpdateMission>(this, &MachineEvents::OnMission);
        bus.RegisterListener<EventID::OnChangeProduct>(this, &MachineEvents::OnProduct);
    }
    // The bus is a single shared instance that outlives the recorder, so each listener has to be
    // taken off again or a later post would call into a destroyed object. The pairs must match
    // those in the constructor.
    ~MachineEvents() {
        EventDispatcherExtension::RemoveListener<EventID::OnBuyMoreProduct>(this, &MachineEvents::OnBuyMore);
        EventDispatcherExtension::RemoveListener<EventID::OnChangeExp>(this, &MachineEvents::OnExp);
        EventDispatcherExtension::RemoveListener<EventID::OnUpdateMission>(this, &MachineEvents::OnMission);
        EventDispatcherExtension::RemoveListener<EventID::OnChangeProduct>(this, &MachineEvents::OnProduct);
    }
    void OnBuyMore(const MessageBuyMoreProduct& m) { buyMore.push_back(m); }
    void OnExp(float v) { exp.push_back(v); }
    // The machine posts mission 4 when a run starts and mission 5 when a product is collected;
    // counts are summed, and other missions are ignored.
    void OnMission(const MessageMission& m) {
        if (m.id == 4) mission4 += m.count;
        if (m.id == 5) mission5 += m.count;
    }
    void OnProduct() { ++productChanges; }
};

struct MachineTest : ::testing::Test {
    Catalogue catalogue = SmallCatalogue();
    tb::Handle<MachineController> machineHandle;
    tb::Handle<WeatherManager> weather;
    std::vector<tb::Handle<tb::GameObject>> spots;
    // Saves written before the farm loads (an earlier run's).
    std::function<void(MachineController&)> beforeLoad;
    // Declared last, so the farm is torn down before the other members of the fixture.
    std::unique_ptr<FarmWorld> world;

    // Runs once for each farm built, which can be several times in one test, so everything it
    // stores in the fixture has to be replaced and not added to.
    void Build(tb::Scene& s) {
        s.CreateObject("DataManager").AddComponent<DataManager>(catalogue);
        weather = &s.CreateObject("WeatherManager").AddComponent<WeatherManager>();
        tb::GameObject& at = s.CreateObject("Machine");
        at.transform().SetPosition({3.0f, 0.0f, -4.5f});
        auto& m = at.AddComponent<MachineController>();
        tb::GameObject& templates = at.CreateChild("Templates");
        // Without this, a second farm would append its spots after those of the first, and
        // spots[i] would no longer belong to line i.
        spots.clear();
        for (int product : {kA, kB, kC}) {
            ListProduce line;
            line.idProduct = product;
            // Every line costs 2 wheat and 1 egg, so the stocks in the tests read as a number of
            // runs: 6 wheat and 3 eggs pay for exactly three.
            line.itemMaterials = {{kWheat, 2}, {kEgg, 1}};
            m.listProduce.push_back(line);
            tb::GameObject& spot = at.CreateChild("Spot_" + std::to_string(product));
            m.listPosProduct.emplace_back(&spot);
            spots.emplace_back(&spot);
            tb::GameObject& t = templates.CreateChild("Product_" + std::to_string(product));
            t.SetActive(false);
            m.productTemplates.emplace_back(&t);
        }
        machineHandle = &m;
    }

    // The farm with the machine, its save read (the zone opens 1.5 s in).
    void Start(int mission = 10) {
        Open(mission);
        Load();
    }
    // Leaves the farm built but the machine's save still unread. The mission and whatever
    // beforeLoad writes must be in place by then, because Load lets the machine read them.
    void Open(int mission) {
        world = std::make_unique<FarmWorld>([this](tb::Scene& s) { Build(s); });
        PlayerPrefSave::SetIdMissionCurrent(mission);
        if (beforeLoad) beforeLoad(M());
    }
    void Load() {
        // A failed ASSERT returns from Load only; the calling test carries on.
        ASSERT_FALSE(M().IsLoaded());
        world->Seconds(1.6);
        ASSERT_TRUE(M().IsLoaded());
    }
    // Resolves the handle at each call, so after a rebuild it gives the new machine. It does not
    // check for null: Open must have run first.
    MachineController& M() { return *machineHandle.Get(); }
    S Status(int line) { return M().listProduce[size_t(line)].status; }
    std::vector<S> Statuses() {
        std::vector<S> out;
        for (const ListProduce& l : M().listProduce) out.push_back(l.status);
        return out;
    }
    // The save offers only a relative change, so the difference is applied: with 5 in stock and a
    // count of 2 it adds -3.
    void Stock(int id, int count) { PlayerPrefSave::ChangeTotalProduct(id, count - PlayerPrefSave::GetTotalProduct(id)); }
};

TEST_F(MachineTest, QueuedLinesStartInListOrderOneAtATimeAndPayAtThePress) {
    Start();
    Stock(kWheat, 6);
    Stock(kEgg, 3);
    MachineEvents events;
    // The machine is idle, so C starts at once; the two presses after it can only queue. Pressing
    // in reverse list order is what tells list order from press order later on.
    M().GetMaterialAndProduce(2);
    M().GetMaterialAndProduce(1);
    M().GetMaterialAndProduce(0);
    // Every line paid at its press, queued or not.
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kWheat), 0);
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), 0);
    // Three presses with two materials each give 6 changes.
    EXPECT_EQ(events.productChanges, 6);
    EXPECT_EQ(Statuses(), (std::vector<S>{S::wait, S::wait, S::inProduce}));
    EXPECT_EQ(M().GetValueStringFollowPosition("statusProduct1", ""), "wait");
    // Only C is running. A queued line counts for the mission when its run starts, not when it is
    // pressed, which is why the count reaches 3 only at the end.
    EXPECT_EQ(events.mission4, 1);

    world->Seconds(80.0);  // C ends: the first queued line in list order starts, not the last pressed
    EXPECT_EQ(Statuses(), (std::vector<S>{S::inProduce, S::wait, S::harvest}));
    // A starts in the tick that ends C and has its full 100 s ahead.
    EXPECT_FLOAT_EQ(M().time, 100.0f);
    world->Seconds(100.0);
    EXPECT_EQ(Statuses(), (std::vector<S>{S::harvest, S::inProduce, S::harvest}));
    world->Seconds(60.0);
    EXPECT_EQ(Statuses(), (std::vector<S>{S::harvest, S::harvest, S::harvest}));
    EXPECT_FALSE(M().isProducing);
    EXPECT_EQ(events.mission4, 3);
    // Each finished line's product lies on its own spot.
    for (int i = 0; i < 3; ++i) {
        tb::GameObject* laid = M().listProduce[size_t(i)].objProduct.Get();
        ASSERT_NE(laid, nullptr) << i;
        EXPECT_TRUE(laid->activeInHierarchy());
        EXPECT_EQ(laid->parent(), spots[size_t(i)].Get());
    }
}

TEST_F(MachineTest, AShortMaterialAsksForTheShortfallAndTakesNothing) {
    struct Case {
        int wheat, egg;
        int missingId, missingCount;
    };
    // In the first case the wheat suffices and only the egg is short, yet the wheat must stay at
    // 5: all materials have to be checked before the first is taken. In the last, 0 of 2 wheat
    // gives a shortfall of 2.
    for (const Case c : {Case{5, 0, kEgg, 1}, Case{1, 0, kWheat, 1}, Case{0, 4, kWheat, 2}}) {
        SCOPED_TRACE(testing::Message() << "wheat " << c.wheat << ", egg " << c.egg);
        Start();
        Stock(kWheat, c.wheat);
        Stock(kEgg, c.egg);
        MachineEvents events;
        M().GetMaterialAndProduce(0);
        ASSERT_EQ(events.buyMore.size(), 1u);
        EXPECT_EQ(events.buyMore[0].idProduct, c.missingId);
        EXPECT_EQ(events.buyMore[0].count, c.missingCount);
        EXPECT_EQ(M().idProductMissing, c.missingId);
        EXPECT_EQ(M().totalProductMissing, c.missingCount);
        EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kWheat), c.wheat);
        EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), c.egg);
        EXPECT_EQ(Status(0), S::none);
        EXPECT_FALSE(M().isProducing);
        EXPECT_EQ(events.mission4, 0);
        // Start builds the new farm before the assignment destroys the old one, so without this
        // reset two farms would exist at the same time.
        world.reset();
    }
}

TEST_F(MachineTest, PressingAPaidLineAgainTakesNothingMore) {
    Start();
    Stock(kWheat, 10);
    Stock(kEgg, 10);
    M().GetMaterialAndProduce(0);
    M().GetMaterialAndProduce(1);
    M().GetMaterialAndProduce(0);  // running
    M().GetMaterialAndProduce(1);  // queued
    // Two paid presses take 4 wheat and 2 eggs. Had the repeats paid as well, 2 wheat and 6 eggs
    // would be left.
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kWheat), 6);
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), 8);
}

TEST_F(MachineTest, CollectingGivesOnePieceAndTheMachineExperience) {
    struct Case {
        int mission;
        float exp;
    };
    // During mission 5 a collection pays a fixed 65; otherwise the carrot's
    // experience, whatever the machine made.
    for (const Case c : {Case{5, 65.0f}, Case{9, kCarrotExp}}) {
        SCOPED_TRACE(c.mission);
        Start(c.mission);
        Stock(kWheat, 2);
        Stock(kEgg, 1);
        M().GetMaterialAndProduce(1);
        // B normally takes 60 s, but a run started during mission 5 is cut to 2 s.
        world->Seconds(c.mission <= 5 ? 2.0 : 60.0);
        ASSERT_EQ(Status(1), S::harvest);
        // Fetched before collecting, because Harvest clears objProduct and the piece could not be
        // reached through the line afterwards.
        tb::GameObject* laid = M().listProduce[1].objProduct.Get();
        ASSERT_NE(laid, nullptr);
        MachineEvents events;
        M().Harvest(1);
        M().Harvest(1);  // nothing left to collect
        EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kB), 1);
        // Comparing the whole list also proves that the second Harvest posted no experience.
        EXPECT_EQ(events.exp, std::vector<float>{c.exp});
        EXPECT_EQ(events.mission5, 1);
        EXPECT_EQ(Status(1), S::none);
        EXPECT_EQ(M().GetValueStringFollowPosition("statusProduct1", ""), "none");
        // The laid-out piece went back to the pool.
        EXPECT_FALSE(laid->activeSelf());
        EXPECT_FALSE(M().listProduce[1].objProduct);
        world.reset();
    }
}

TEST_F(MachineTest, TutorialRunsLastTwoSecondsUntilMissionSix) {
    struct Case {
        int mission;
        double runs;
    };
    // Missions 5 and 6 are the two sides of the limit: 5 still gets the short run, 6 the full 60
    // s.
    for (const Case c : {Case{0, 2.0}, Case{5, 2.0}, Case{6, 60.0}}) {
        SCOPED_TRACE(c.mission);
        Start(c.mission);
        Stock(kWheat, 2);
        Stock(kEgg, 1);
        M().GetMaterialAndProduce(1);
        // The row's time starts from the catalogue time, also for a short run.
        EXPECT_FLOAT_EQ(M().listProduce[1].timeCD, 60.0f);
        // Stops one second short of the end, so both a run that ends early and one that ends late
        // are caught: B must still run at 59 s and be done at 60 s.
        world->Seconds(c.runs - 1.0);
        EXPECT_EQ(Status(1), S::inProduce);
        world->Seconds(1.0);
        EXPECT_EQ(Status(1), S::harvest);
        world.reset();
    }
}

TEST_F(MachineTest, TheRowFillMeasuresAgainstTwoSecondsBeforeMissionFive) {
    struct Case {
        int mission;
        float timeCD, fill;
    };
    // The fill is the time left over the length, kept within 0 and 1. In mission 4 the length is 2
    // s, so 1 s left gives 0.5 and 60 s left is capped at 1. From mission 5 on it is the
    // catalogue's 60 s, although runs in mission 5 still last 2 s.
    for (const Case c : {Case{4, 1.0f, 0.5f}, Case{5, 1.0f, 1.0f / 60.0f}, Case{9, 15.0f, 0.25f},
                         Case{4, 60.0f, 1.0f}, Case{9, -2.0f, 0.0f}})
        EXPECT_FLOAT_EQ(ItemUIMachine::FillFor(c.timeCD, 60.0f, c.mission), c.fill)
            << "mission " << c.mission << ", " << c.timeCD << " s left";
}

TEST_F(MachineTest, RainTakesThreeSecondsATickOffTheRunAndItsDisplay) {
    Start();
    Stock(kWheat, 2);
    Stock(kEgg, 1);
    M().GetMaterialAndProduce(1);
    weather->isRaining = true;
    world->Seconds(1.0);
    // One tick in the rain takes 60 to 57. The machine's own time, the row's time and the saved
    // cooldown must all move together, or the display and a later catch-up would disagree with the
    // run.
    EXPECT_FLOAT_EQ(M().time, 57.0f);
    EXPECT_FLOAT_EQ(M().listProduce[1].timeCD, 57.0f);
    EXPECT_FLOAT_EQ(M().GetValueFloatFollowPosition("TimeCooldown", 0.0f), 57.0f);
    world->Seconds(19.0);  // 57 - 19 x 3 = 0
    EXPECT_EQ(Status(1), S::harvest);
}

TEST_F(MachineTest, TheGemShortcutEndsTheRunAtTheNextTick) {
    Start();
    Stock(kWheat, 4);
    Stock(kEgg, 2);
    M().GetMaterialAndProduce(0);
    M().GetMaterialAndProduce(1);
    world->Seconds(3.0);
    // UseGem does not finish the line itself; the next tick does, and that same tick starts B with
    // its full 60 s. A had about 97 s left, none of which carries over.
    M().UseGem();
    world->Seconds(1.0);
    EXPECT_EQ(Statuses(), (std::vector<S>{S::harvest, S::inProduce, S::none}));
    EXPECT_FLOAT_EQ(M().time, 60.0f);
}

// ---- The catch-up ------------------------------------------------------------

struct Saved {
    // Plain words and not enum values, so that a case can also save a status the machine does not
    // know.
    std::vector<const char*> statuses;
    float timeCooldown;
    int away;  // seconds since the game was left
};

struct Expected {
    std::vector<S> statuses;
    std::optional<float> left;  // seconds left of the run going; none when idle
};

TEST_F(MachineTest, CatchUpAdvancesTheRunAndTheQueueByTheTimeAway) {
    struct Case {
        const char* what;
        Saved saved;
        Expected expected;
    };
    // The time away is spent first on the running line, then on the queue from the top. In the
    // first case 200 s cover A's 100 and B's 60, and the remaining 40 leave C at 80 - 40 = 40.
    // With B running at 30 s and 50 s away, 20 s go to A, which leaves 80.
    const Case cases[] = {
        {"A and B done, C runs on the rest", {{"inProduce", "wait", "wait"}, 100, 200},
         {{S::harvest, S::harvest, S::inProduce}, 40.0f}},
        {"A runs on", {{"inProduce", "wait", "wait"}, 100, 50}, {{S::inProduce, S::wait, S::wait}, 50.0f}},
        {"everything done", {{"inProduce", "wait", "wait"}, 100, 1000}, {{S::harvest, S::harvest, S::harvest}, {}}},
        // The running line comes later in the list than a queued one: it is
        // the one finished (or resumed) first.
        {"a later running line finishes first", {{"wait", "inProduce", "none"}, 30, 50},
         {{S::inProduce, S::harvest, S::none}, 80.0f}},
        {"a later running line resumes", {{"wait", "inProduce", "none"}, 30, 10},
         {{S::wait, S::inProduce, S::none}, 20.0f}},
        // The clock set back: the run does not grow longer.
        {"the clock set back", {{"inProduce", "none", "none"}, 30, -500}, {{S::inProduce, S::none, S::none}, 30.0f}},
        {"an unreadable status reads as none", {{"cooking", "harvest", ""}, 0, 10}, {{S::none, S::harvest, S::none}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by Open once the farm and its clock exist, but before the machine reads its save.
        // It holds the case by reference, so it is set anew in each pass.
        beforeLoad = [&](MachineController& m) {
            // A blank entry is skipped, so nothing is saved for that line.
            for (size_t i = 0; i < c.saved.statuses.size(); ++i)
                if (*c.saved.statuses[i]) m.SaveFollowPosition("statusProduct" + std::to_string(i), c.saved.statuses[i]);
            m.SaveFollowPosition("TimeCooldown", c.saved.timeCooldown);
            // The exit time must be written before the clock moves, so that the gap equals the
            // time away. A negative value puts the present before the exit.
            PlayerPrefSave::SetTimeExit(tb::FormatDateTime(world->clock.Now()));
            world->clock.Advance(c.saved.away);
        };
        Open(10);
        // Created between Open and Load so that it hears whatever the catch-up posts. It is held
        // by pointer so that it can be released before the farm.
        auto events = std::make_unique<MachineEvents>();
        Load();

        EXPECT_EQ(Statuses(), c.expected.statuses);
        EXPECT_EQ(M().isProducing, c.expected.left.has_value());
        if (c.expected.left) {
            EXPECT_FLOAT_EQ(M().time, *c.expected.left);
            // RunningLine is used as an index only when a run is expected, since an idle machine
            // has no such line.
            EXPECT_FLOAT_EQ(M().listProduce[size_t(M().RunningLine())].timeCD, *c.expected.left);
        }
        for (size_t i = 0; i < 3; ++i) {
            const bool done = c.expected.statuses[i] == S::harvest;
            EXPECT_EQ(bool(M().listProduce[i].objProduct), done) << "line " << i;
            // Checks the save as well as the live state: a line the catch-up finished must also be
            // stored as harvest, and no other line may be.
            EXPECT_EQ(M().GetValueStringFollowPosition("statusProduct" + std::to_string(i), "") == "harvest", done)
                << "line " << i;
        }
        // Runs finished or started by the catch-up count for no mission and
        // grant nothing until collected.
        EXPECT_EQ(events->mission4, 0);
        EXPECT_TRUE(events->exp.empty());
        events.reset();
        world.reset();
    }
}

TEST_F(MachineTest, ARunLeftInItsFirstSecondResumesWithItsWholeLength) {
    Start();
    Stock(kWheat, 2);
    Stock(kEgg, 1);
    M().GetMaterialAndProduce(0);  // A, 100 s
    // Leaves before the first one-second tick, so the remaining time must already have been saved
    // when the run started.
    world->Frames(20);
    PlayerPrefSave::SetTimeExit(tb::FormatDateTime(world->clock.Now()));
    world->clock.Advance(5);
    // Builds the farm again on the same save, so from here on M() is a new machine that knows the
    // run only from what was stored.
    world->ReloadFarm();
    world->Seconds(1.6);
    ASSERT_TRUE(M().IsLoaded());
    EXPECT_EQ(Status(0), S::inProduce);
    // The full 100 s less the 5 s away; the part of a second played before leaving is not charged.
    EXPECT_FLOAT_EQ(M().time, 95.0f);
}

}  // namespace
