// Buying a locked lot: the sign's level rule, paying in slices from the
// balance, the saved remaining price, the unlock and its mission messages,
// and the gold offer once per stay.
#include <gtest/gtest.h>

#include <vector>

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "effects/ProjectedText.h"
#include "platform/physics/Collider.h"
#include "player/UnlockItem.h"
#include "PlayerWorld.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// Counts what a lot tells the rest of the game.
class LotListener : public tb::Component {
    // The counters start at zero and are never reset, so a test reads totals since the scene was
    // built. Mission messages are kept whole, which lets a test check both id and count.
    TB_COMPONENT(LotListener)
public:
    int rewardGold = 0;
    int hideRewardGold = 0;
    std::vector<MessageMission> missions;

    // Registration and removal must name the same event and method pairs. A pair added here needs
    // its twin in OnDisable, or the bus would keep a listener that is no longer enabled.
    void OnEnable() override {
        auto& bus = EventDispatcher::Instance();
        bus.RegisterListener<EventID::OnRewardGold>(this, &LotListener::OnRewardGold);
        bus.RegisterListener<EventID::OnHideRewardGold>(this, &LotListener::OnHideRewardGold);
        bus.RegisterListener<EventID::OnUpdateMission>(this, &LotListener::OnUpdateMission);
    }
    void OnDisable() override {
        auto& bus = EventDispatcher::Instance();
        bus.RemoveListener<EventID::OnRewardGold>(this, &LotListener::OnRewardGold);
        bus.RemoveListener<EventID::OnHideRewardGold>(this, &LotListener::OnHideRewardGold);
        bus.RemoveListener<EventID::OnUpdateMission>(this, &LotListener::OnUpdateMission);
    }
    void OnRewardGold() { ++rewardGold; }
    void OnHideRewardGold() { ++hideRewardGold; }
    void OnUpdateMission(const MessageMission& m) { missions.push_back(m); }
};

// Designated initializers must follow this declaration order, so a new field goes where the
// existing `{.name, .price, .isTut}` calls still compile. The defaults describe an affordable
// level 1 lot without a mission.
struct LotSetup {
    const char* name = "Field_Corn";
    float price = 400.0f;
    int level = 1;
    bool isTut = false;
};

// A lot as the layout builds it: zone, sign (Sign, TxtPrice, TxtLevel),
// bare plot, and the facility it brings; an avatar far outside it.
struct LotWorld {
    std::unique_ptr<test::PlayerWorld> world;
    UnlockItem* lot = nullptr;
    tb::Collider* avatar = nullptr;
    LotListener* listener = nullptr;
    tb::GameObject* facility = nullptr;
    tb::GameObject* plot = nullptr;
    tb::GameObject* sign = nullptr;

    // `prepare` writes the store before the lot first runs.
    explicit LotWorld(LotSetup setup, const std::function<void(tb::KeyValueStore&)>& prepare = {}) {
        // The scene can be built while PlayerWorld's constructor is still running, before `world`
        // is assigned. Build therefore works from the scene it is given, and `prepare` reaches the
        // store through Current(). The lambda holds `this`, so a LotWorld has to stay where it was
        // constructed.
        world = std::make_unique<test::PlayerWorld>([this, setup, prepare](tb::Scene& s) {
            if (prepare) prepare(*tb::KeyValueStore::Current());
            Build(s, setup);
        });
        // Steps the lot once, so tests find the sign drawn, a saved price read back and a tutorial
        // lot already open.
        world->Frames(1);
    }
    void Build(tb::Scene& s, LotSetup setup) {
        s.CreateObject("UIController").AddComponent<UIController>();
        // Created before the lot, so it also hears messages the lot might post while starting. The
        // tutorial test depends on this when it expects an empty mission list.
        listener = &s.CreateObject("Listener").AddComponent<LotListener>();
        tb::GameObject& body = s.CreateObject("Avatar");
        body.SetTag("MainPlayer");
        // The zone is 4 m wide and the avatar stands 30 m off on both axes, so physics reports no
        // contact of its own. Stays begin and end only through Enter and Leave.
        body.transform().SetPosition({30.0f, 0.5f, 30.0f});
        avatar = &body.AddComponent<tb::SphereCollider>();

        tb::GameObject& at = s.CreateObject(setup.name);
        auto& zone = at.AddComponent<tb::BoxCollider>();
        zone.isTrigger = true;
        zone.size = {4.0f, 2.0f, 4.0f};
        tb::GameObject& lock = at.CreateChild("Lock");
        sign = &lock.CreateChild("Sign");
        lock.CreateChild("TxtPrice").AddComponent<ProjectedText>();
        lock.CreateChild("TxtLevel").AddComponent<ProjectedText>();
        plot = &at.CreateChild("Plot");
        facility = &at.CreateChild("Facility");
        // Hidden from the start, so finding it active later proves that the lot opened it.
        facility->SetActive(false);

        // The fields are filled in after AddComponent returns, so nothing the component does while
        // being added can see them. The setup takes effect when the lot runs in the constructor's
        // first frame.
        lot = &at.AddComponent<UnlockItem>();
        lot->collider = &zone;
        lot->price = setup.price;
        lot->levelUnlock = setup.level;
        lot->isTut = setup.isTut;
        lot->objLock = &lock;
        lot->objUnlock = facility;
        lot->listLockFollow.push_back(plot);
    }
    bool LockShown() const { return lot->objLock.Get()->activeSelf(); }
    // Calls the trigger handler directly with the collider tagged MainPlayer. It reaches the lot
    // even when the zone's collider is disabled, which lets tests check the lot's own refusal to
    // charge.
    void Enter() { lot->OnTriggerEnter(*avatar); }
    void Leave() { lot->OnTriggerExit(*avatar); }
    // Ticks paid by hand, one slice each.
    void Ticks(int n) {
        // No frames pass between these calls and no stay is needed, so slice arithmetic can be
        // checked apart from the scheduler and the grow-in tween.
        for (int i = 0; i < n; ++i) lot->PayTick();
    }
};

// Gold is stored as text in MoneyText's format while the level is an integer. Writing either as
// another kind would not match what the game reads.
void Prepare(tb::KeyValueStore& store, double gold, int level) {
    store.SetText("Gold", MoneyText(gold));
    store.SetInt("LevelCurrent", level);
}

// Every value of one store into another (a restart on the same save).
void CopyStore(tb::KeyValueStore& from, tb::KeyValueStore& to) {
    // Copies by stored kind so that each value can be read back with the getter it was written
    // for. Text is the default branch, so a further value kind would need its own case here.
    for (const std::string& key : from.Keys()) switch (*from.KindOf(key)) {
            case tb::ValueKind::Int:
                to.SetInt(key, *from.GetInt(key));
                break;
            case tb::ValueKind::Float:
                to.SetFloat(key, *from.GetFloat(key));
                break;
            default:
                to.SetText(key, *from.GetText(key));
        }
}

}  // namespace

TEST(UnlockItemTest, SlicesFollowThePriceDueOrTheBalance) {
    struct Case {
        float price;
        double gold;
        float priceAfter;
        double goldAfter;
    };
    const Case cases[] = {
        {3, 1000, 2, 999},          // due ≤ 10: 1
        {100, 1000, 95, 995},       // due ≤ 100: 5
        {100.5f, 1000, 50.5f, 950}, // band's lower end excluded: 50
        {10000, 20000, 9500, 19500},
        {25000, 30000, 20000, 25000},
        {15, 8, 14, 7},             // short: from the balance, 1
        {400, 90, 395, 85},         // short: 5
    };
    for (const Case& c : cases) {
        // A fresh world per row keeps the saved price and balance of one case from leaking into
        // the next.
        LotWorld w({.price = c.price}, [&](tb::KeyValueStore& s) { Prepare(s, c.gold, 1); });
        w.Ticks(1);
        EXPECT_FLOAT_EQ(w.lot->price, c.priceAfter) << c.price << " with " << c.gold;
        EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), c.goldAfter) << c.price << " with " << c.gold;
        // The price is saved under the lot's object name. The fallback of -1 matches no expected
        // price, so a slice that was not saved fails the check.
        EXPECT_FLOAT_EQ(PlayerPrefSave::GetPrice("Field_Corn", -1), c.priceAfter) << "saved after the slice";
    }
}

TEST(UnlockItemTest, TenThousandIsPaidInSixtyFourTicks) {
    // From 10,000 it takes 18 slices of 500 to reach 1,000, 18 of 50 to reach 100, 18 of 5 to
    // reach 10, and 10 of 1 to finish: 64 in all. After 63 exactly 1 is still due.
    LotWorld w({.price = 10000}, [](tb::KeyValueStore& s) { Prepare(s, 12000, 1); });
    w.Ticks(63);
    EXPECT_FALSE(w.lot->IsUnlocked());
    EXPECT_FLOAT_EQ(w.lot->price, 1.0f);
    w.Ticks(1);
    EXPECT_TRUE(w.lot->IsUnlocked());
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), 2000);
    // The facility replaces the sign and the bare plot; the zone is off for good.
    EXPECT_TRUE(w.facility->activeSelf());
    EXPECT_FALSE(w.LockShown());
    EXPECT_FALSE(w.plot->activeSelf());
    EXPECT_FALSE(w.lot->collider.Get()->enabled());
    // A tick after the unlock takes nothing.
    w.Ticks(1);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), 2000);
}

TEST(UnlockItemTest, StandingInTheZonePaysOnTheSchedulerAndGrowsTheFacilityIn) {
    LotWorld w({.price = 3}, [](tb::KeyValueStore& s) { Prepare(s, 1000, 1); });
    w.Enter();
    EXPECT_TRUE(w.lot->IsPaying());
    // A quarter of a second holds the ticks at 0.1 s and 0.2 s, leaving 1 of 3 due. The first
    // slice comes after a full interval, not on entry; otherwise the lot would already be open
    // here.
    w.world->Seconds(0.25);
    EXPECT_FALSE(w.lot->IsUnlocked()) << "one slice every 100 ms";
    // Brings the stay to 0.35 s, past the third tick, yet early enough to catch the facility
    // partway through its growth.
    w.world->Seconds(0.1);
    EXPECT_TRUE(w.lot->IsUnlocked());
    EXPECT_FALSE(w.lot->IsPaying());
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), 997);
    EXPECT_LT(w.facility->transform().localScale().x, 1.0f) << "grows in from nothing";
    w.world->Seconds(1.0);
    EXPECT_FLOAT_EQ(w.facility->transform().localScale().x, 1.0f);
}

TEST(UnlockItemTest, LeavingStopsPayingAndKeepsTheRemainingPrice) {
    LotWorld w({.price = 400}, [](tb::KeyValueStore& s) { Prepare(s, 1000, 1); });
    w.Enter();
    w.world->Seconds(0.35);  // three slices of 50
    w.Leave();
    // A second is time for about ten more slices, so an unchanged price shows that leaving really
    // cancelled the schedule.
    w.world->Seconds(1.0);
    EXPECT_FLOAT_EQ(w.lot->price, 250.0f);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), 850);
    EXPECT_EQ(w.lot->PriceText(), "250");
}

TEST(UnlockItemTest, APartialPaymentResumesAfterARestart) {
    tb::MemoryStore saved;
    {
        // The inner block ends the first game before the second starts. Its store dies with it, so
        // the values are copied out while the world still exists.
        LotWorld w({.price = 1200}, [](tb::KeyValueStore& s) { Prepare(s, 5000, 5); });
        w.Ticks(4);  // 500, then 50s once 1,000 or less is due
        EXPECT_FLOAT_EQ(w.lot->price, 550.0f);
        CopyStore(w.world->store, saved);
    }
    // The setup asks for 1,200 again, as the layout would on a restart, and the saved 550 must win
    // over it.
    LotWorld w({.price = 1200}, [&](tb::KeyValueStore& s) { CopyStore(saved, s); });
    EXPECT_FLOAT_EQ(w.lot->price, 550.0f) << "read back from the save";
    EXPECT_EQ(w.lot->PriceText(), "550");
    EXPECT_EQ(w.lot->originPrice, 1200) << "analytics still get the full price";
    w.Ticks(36);  // 9 × 50, 18 × 5, then 1s
    EXPECT_FALSE(w.lot->IsUnlocked());
    w.Ticks(1);
    EXPECT_TRUE(w.lot->IsUnlocked());
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), 5000 - 1200);
}

TEST(UnlockItemTest, APriceOfZeroStillTakesOneSliceThenUnlocks) {
    for (double gold : {50.0, 0.0}) {
        LotWorld w({.price = 0}, [&](tb::KeyValueStore& s) { Prepare(s, gold, 1); });
        w.Ticks(1);
        EXPECT_TRUE(w.lot->IsUnlocked()) << "with " << gold << " gold";
        // The tick takes its slice before testing for completion: 50 gold becomes 49, and 0 stays
        // 0. Completion also outranks the empty balance, since no gold offer is posted.
        EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold > 0 ? gold - 1 : 0.0) << "the balance floors at 0";
        EXPECT_EQ(w.listener->rewardGold, 0);
    }
}

TEST(UnlockItemTest, TheSignShowsNothingThenTheLevelThenThePrice) {
    struct Case {
        int level;
        bool shown;
        const char* levelText;
        const char* priceText;
    };
    const Case cases[] = {{4, false, "", ""}, {5, true, "Level 6", ""}, {6, true, "", "1.2K"}, {9, true, "", "1.2K"}};
    for (const Case& c : cases) {
        // The lot needs level 6: at 4 the sign is hidden, at 5 it announces the level, and from 6
        // on it shows the price. Level and price never appear together.
        LotWorld w({.price = 1200, .level = 6}, [&](tb::KeyValueStore& s) { Prepare(s, 0, c.level); });
        EXPECT_EQ(w.LockShown(), c.shown) << "level " << c.level;
        if (!c.shown) continue;
        EXPECT_EQ(w.lot->LevelText(), c.levelText) << "level " << c.level;
        EXPECT_EQ(w.lot->PriceText(), c.priceText) << "level " << c.level;
    }
    // A level-up redraws the sign.
    LotWorld w({.price = 1200, .level = 6}, [](tb::KeyValueStore& s) { Prepare(s, 0, 4); });
    // The level is stored before the event is posted, so a handler that reads it finds 6 and not
    // 4.
    PlayerPrefSave::SetLevelCurrent(6);
    EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
    EXPECT_TRUE(w.LockShown());
    EXPECT_EQ(w.lot->PriceText(), "1.2K");
}

TEST(UnlockItemTest, TheLevelIsTestedOnEntryOnly) {
    LotWorld w({.price = 400, .level = 3}, [](tb::KeyValueStore& s) { Prepare(s, 1000, 2); });
    w.Enter();
    EXPECT_FALSE(w.lot->IsPaying()) << "below the level";
    PlayerPrefSave::SetLevelCurrent(3);
    EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
    w.world->Seconds(0.5);
    EXPECT_FLOAT_EQ(w.lot->price, 400.0f) << "reaching the level inside does not start paying";
    w.Leave();
    w.Enter();
    // Long enough for one tick at 0.1 s, which takes 50 from 400.
    w.world->Seconds(0.15);
    EXPECT_FLOAT_EQ(w.lot->price, 350.0f);
}

TEST(UnlockItemTest, ATutorialLotIsOpenFromTheStartWithoutPaymentOrMission) {
    LotWorld w({.name = "HenHouse", .price = 150, .isTut = true}, [](tb::KeyValueStore& s) { Prepare(s, 400, 1); });
    EXPECT_TRUE(w.lot->IsUnlocked());
    EXPECT_TRUE(w.facility->activeSelf());
    EXPECT_FALSE(w.LockShown());
    EXPECT_FALSE(w.lot->collider.Get()->enabled());
    // The handler is called although the collider is off. Half a second would fit several slices,
    // so the untouched 400 shows that an open lot ignores the entry.
    w.Enter();
    w.world->Seconds(0.5);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), 400);
    EXPECT_TRUE(w.listener->missions.empty());
}

TEST(UnlockItemTest, TheHenHouseAndTheBakeryCountTheirMissions) {
    struct Case {
        const char* name;
        int mission;
    };
    for (const Case& c : {Case{"HenHouse", 2}, Case{"Machine_Bakery", 4}, Case{"Field_Corn", -1}}) {
        // A price of 5 falls in the band of 1 per slice, so the fifth tick is the one that unlocks
        // and nothing may be posted before it.
        LotWorld w({.name = c.name, .price = 5}, [](tb::KeyValueStore& s) { Prepare(s, 100, 1); });
        w.Ticks(4);
        EXPECT_TRUE(w.listener->missions.empty()) << c.name << ": nothing before the unlock";
        w.Ticks(1);
        ASSERT_TRUE(w.lot->IsUnlocked()) << c.name;
        // A negative mission marks a lot that must stay silent even after its unlock.
        if (c.mission < 0) {
            EXPECT_TRUE(w.listener->missions.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(w.listener->missions.size(), 1u) << c.name;
        EXPECT_EQ(w.listener->missions[0].id, c.mission);
        EXPECT_EQ(w.listener->missions[0].count, 1);
    }
}

TEST(UnlockItemTest, TheGoldOfferOpensOncePerStayAndClosesOnLeaving) {
    LotWorld w({.price = 15}, [](tb::KeyValueStore& s) { Prepare(s, 8, 1); });
    w.Enter();
    // About fifteen ticks fit in here. Eight take 1 gold each, bringing 15 down to 7, and the rest
    // find nothing, so a lot that offered on every empty tick would be caught.
    w.world->Seconds(1.5);  // 8 slices of 1, then an empty balance
    EXPECT_FLOAT_EQ(w.lot->price, 7.0f);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), 0);
    EXPECT_EQ(w.listener->rewardGold, 1) << "once per stay, however many empty ticks";
    EXPECT_TRUE(w.lot->IsPaying()) << "an empty balance never blocks";
    w.Leave();
    EXPECT_EQ(w.listener->hideRewardGold, 1);
    w.Enter();
    w.world->Seconds(0.5);
    EXPECT_EQ(w.listener->rewardGold, 2) << "a new stay offers again";
    // Gold arriving mid-stay is paid on the next tick.
    UIController::instance->ChangeGold(100);
    // The 7 still due go in slices of 1, about 0.7 s of ticks, so one second covers the rest.
    w.world->Seconds(1.0);
    EXPECT_TRUE(w.lot->IsUnlocked());
    // The lot unlocked during this stay, but the stay had made an offer, so leaving must still
    // close it.
    w.Leave();
    EXPECT_EQ(w.listener->hideRewardGold, 2);
    w.Leave();
    EXPECT_EQ(w.listener->hideRewardGold, 2) << "only a stay that offered closes the offer";
}
