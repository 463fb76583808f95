// The storage house and the main house in a whole headless game: the
// storage popup's rows and sell panel (starting count, clamping, half-price
// sales, stock that changes under an open panel), the level and mission
// rules of both buildings, the HUD's storage button and badge, and the way
// into the decoration room.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "farm/MainHouse.h"
#include "farm/StorageHouse.h"
#include "farm/UIStorageHouse.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/CameraOverview.h"
#include "ui/AudioManager.h"
#include "ui/GameFixture.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// These ids do three jobs here: they index the popup's rows, end the saved "TotalProduct" keys and
// end the "Item_" names in the list. Changing one moves all three together.
constexpr int kWheat = 0, kCorn = 1, kEgg = 8;
constexpr const char* kList = "CanvasFarm/UIStorageHouse/List/Popup";
constexpr const char* kSell = "CanvasFarm/UIStorageHouse/Sell/Popup";
constexpr const char* kHudStorage = "Canvas/UIMain/FarmLeft/BtnStorage";

// Each test calls Start itself instead of relying on one shared set-up, so a table of cases can
// play several whole games in one test. Triggers are called directly on the houses and buttons are
// clicked by path, and the results are read from the popup, the save and the labels.
struct StorageTest : uitest::GameFixture {
    // A game past the tutorial at level 3, in English, with that stock.
    void Start(std::initializer_list<std::pair<int, int>> stock, int mission = 9, int level = 3) {
        // The previous case's game goes before its store is replaced, so nothing left running
        // meets the new save.
        game.reset();
        store = tb::MemoryStore();  // every case of a table starts from a fresh save
        store.SetInt("CountPlayGame", 3);
        store.SetInt("Language", 0);
        store.SetInt("LevelCurrent", level);
        store.SetInt("IdMissionCurrent", mission);
        store.SetText("Gold", "100");
        // A count of 0 is still written as a key, which lets a test tell "held once, now none"
        // from a product the save has never mentioned.
        for (auto [id, count] : stock) store.SetInt("TotalProduct" + std::to_string(id), count);
        StartGame();
        SkipLoading();
        // A fatal assertion leaves only this function, not the test that called it; the checks
        // still report the missing object by name before a later line uses it.
        ASSERT_NE(Popup(), nullptr);
        ASSERT_NE(Storage(), nullptr);
    }
    // The three lookups search the scene on every call. A pointer kept across Start would belong
    // to the game that was just destroyed.
    UIStorageHouse* Popup() { return engine().scenes().FindObjectOfType<UIStorageHouse>(); }
    StorageHouse* Storage() { return engine().scenes().FindObjectOfType<StorageHouse>(); }
    MainHouse* House() { return engine().scenes().FindObjectOfType<MainHouse>(); }
    // The player's own collider, handed straight to OnTriggerEnter and OnTriggerExit so that a
    // test can enter or leave a zone without walking there.
    tb::Collider& Avatar() { return *GameManager::instance->player.Get()->GetComponent<tb::Collider>(); }
    std::string Label(const std::string& path) { return Find(path)->GetComponent<tb::Text>()->text; }
    std::string Row(int id, const char* part) {
        return Label(std::string(kList) + "/Products/Content/Item_" + std::to_string(id) + "/" + part);
    }
    // This reads the row's own flag, so it answers even while the popup around the row is closed.
    bool RowShown(int id) { return Popup()->Row(id)->activeSelf(); }
    double Gold() { return PlayerPrefSave::Gold(); }
    int Stock(int id) { return PlayerPrefSave::GetTotalProduct(id); }
    // Opens the list from the HUD and a product's sell panel from its row.
    void OpenSell(int id) {
        // The list has to be opened first, because the row's sell button sits inside it. Each
        // click is followed by one frame before its effect is used.
        Click(kHudStorage);
        game->Frames(1);
        Click(std::string(kList) + "/Products/Content/Item_" + std::to_string(id) + "/BtnSell");
        game->Frames(1);
        ASSERT_TRUE(Popup()->IsSellShown());
    }
    // The button is a path below the sell panel, so the counter's buttons need their "Counter/"
    // prefix. The list's own close button is out of reach from here.
    void Press(const char* button) {
        Click(std::string(kSell) + "/" + button);
        game->Frames(1);
    }
    // Walks the tree depth first and visits inactive objects too, so a caller that cares about
    // visibility must check it for itself.
    static void ForEachLabel(tb::GameObject& g, const std::function<void(tb::Text&)>& fn) {
        if (auto* t = g.GetComponent<tb::Text>()) fn(*t);
        for (const auto& child : g.children()) ForEachLabel(*child, fn);
    }
    bool HudColumnsShown() { return Find("Canvas/UIMain/FarmLeft")->activeSelf(); }
};

TEST_F(StorageTest, TheListShowsEveryProductHeldAndNothingElse) {
    // Corn is saved with a count of 0, so the loop below also proves that a known but used up
    // product gets no visible row.
    Start({{kWheat, 12}, {kEgg, 3}, {kCorn, 0}});
    Click(kHudStorage);
    game->Frames(1);
    EXPECT_TRUE(Popup()->IsListShown());
    // There is one row per catalogue product, shown or hidden, and the row's index is the
    // product's id. The loop depends on that, hence the fatal check.
    ASSERT_EQ(Popup()->ListProduct.size(), size_t(catalogue.ProductCount()));
    for (int id = 0; id < catalogue.ProductCount(); ++id)
        EXPECT_EQ(RowShown(id), id == kWheat || id == kEgg) << "product " << id;
    EXPECT_EQ(Row(kWheat, "Name"), "Wheat");
    EXPECT_EQ(Row(kWheat, "Count"), "12");
    EXPECT_EQ(Row(kEgg, "Name"), "Egg");
    EXPECT_EQ(Row(kEgg, "Count"), "3");
    EXPECT_EQ(Find(std::string(kList) + "/Products/Content/Item_8/Icon")->GetComponent<tb::Image>()->sprite,
              "egg");
    EXPECT_FALSE(Find(std::string(kList) + "/Products/Empty")->activeSelf());
    // The template row is not one of them.
    EXPECT_FALSE(Find(std::string(kList) + "/Products/Content/Item")->activeSelf());
}

TEST_F(StorageTest, AnEmptyStorageSaysSo) {
    Start({});
    Click(kHudStorage);
    game->Frames(1);
    EXPECT_TRUE(Find(std::string(kList) + "/Products/Empty")->activeSelf());
}

TEST_F(StorageTest, TheSellPanelStartsAtHalfTheStockAndItsButtonsStayWithinIt) {
    struct Case {
        int stock, start;
    };
    // The start is half the stock rounded down, but at least 1: 5 gives 2, 3 gives 1, and 1 would
    // give 0 but is raised to 1.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{5, 2}, Case{10, 5}}) {
        SCOPED_TRACE(testing::Message() << "stock " << c.stock);
        Start({{kEgg, c.stock}});
        OpenSell(kEgg);
        EXPECT_EQ(Popup()->currentCount, c.start);
        EXPECT_EQ(Label(std::string(kSell) + "/Counter/Count"), std::to_string(c.start));
        EXPECT_EQ(Label(std::string(kSell) + "/Fill/Text"),
                  std::to_string(c.start) + "/" + std::to_string(c.stock));
        // Down to 1 and no further, up to the stock and no further.
        for (int i = 0; i < c.start + 1; ++i) Press("Counter/BtnMinus");
        EXPECT_EQ(Popup()->currentCount, 1);
        // The count stands at 1 here, so stock - 1 presses reach the top and two more push against
        // it. With 5 in stock, four of the six presses count.
        for (int i = 0; i < c.stock + 1; ++i) Press("Counter/BtnPlus");
        EXPECT_EQ(Popup()->currentCount, c.stock);
        // Stepping down first gives the Max button something to do; with a single piece in stock
        // the count simply stays at 1.
        Press("Counter/BtnMinus");
        Press("Counter/BtnMax");
        EXPECT_EQ(Popup()->currentCount, c.stock);
        EXPECT_EQ(Label(std::string(kSell) + "/Fill/Text"),
                  std::to_string(c.stock) + "/" + std::to_string(c.stock));
        EXPECT_FLOAT_EQ(Popup()->imgFill->fillAmount, 1.0f);
    }
}

// The amount is count times price divided by two. Seven eggs open at 3, so 3 x 10 / 2 = 15, and
// Max makes it 7 x 10 / 2 = 35. One corn pays 3.5 though the line reads 3.
TEST_F(StorageTest, ASalePaysHalfThePriceShownOnThePriceLine) {
    struct Case {
        int product, stock;
        const char* button;  // pressed once after opening, or none
        int sold;
        double gold;  // paid
        const char* priceLine;
    };
    // Egg 10 gold, corn 7: half of an odd price is paid in full, not
    // rounded, while the line shows it in the money's short form.
    for (const Case c :
         {Case{kEgg, 7, nullptr, 3, 15.0, "Price: 15"}, Case{kEgg, 7, "Counter/BtnMax", 7, 35.0, "Price: 35"},
          Case{kCorn, 1, nullptr, 1, 3.5, "Price: 3"},
          Case{kCorn, 3, "Counter/BtnMax", 3, 10.5, "Price: 10"}}) {
        SCOPED_TRACE(testing::Message() << "product " << c.product << " stock " << c.stock);
        Start({{c.product, c.stock}});
        OpenSell(c.product);
        // Without a button the sale uses the panel's starting count, which is why seven eggs sell
        // only 3.
        if (c.button) Press(c.button);
        EXPECT_EQ(Label(std::string(kSell) + "/Price/Text"), c.priceLine);
        Press("BtnSell");
        EXPECT_DOUBLE_EQ(Gold(), 100.0 + c.gold);
        EXPECT_EQ(Stock(c.product), c.stock - c.sold);
        EXPECT_FALSE(Popup()->IsSellShown());
        EXPECT_TRUE(Popup()->IsListShown());
        EXPECT_EQ(AudioManager::instance->sourceSound->LastPlay()->clip.Name(), "sfx_27");
        // Selling the whole stock hides the row, so its count label is compared only when
        // something is left.
        EXPECT_EQ(RowShown(c.product), c.stock > c.sold);
        if (c.stock > c.sold) {
            EXPECT_EQ(Row(c.product, "Count"), std::to_string(c.stock - c.sold));
        }
    }
}

// Seven eggs open at a count of 3, worth 3 x 10 / 2 = 15 gold, which is the "+15" looked for.
TEST_F(StorageTest, ASaleShowsTheGoldFlyingFromTheMiddle) {
    Start({{kEgg, 7}});
    OpenSell(kEgg);
    Press("BtnSell");
    bool shown = false;
    ForEachLabel(*Find("Canvas"), [&](tb::Text& t) {
        // The whole chain of parents must be active, so a label with the right text under a hidden
        // object does not count as shown.
        shown = shown || (t.text == "+15" && t.gameObject().activeInHierarchy());
    });
    EXPECT_TRUE(shown) << "no +15 on the interface";
}

TEST_F(StorageTest, ASaleNeverTakesMoreThanTheStockHeldAtThatMoment) {
    struct Case {
        int taken;      // pieces taken elsewhere while the panel is open
        bool told;      // through the registry (posted) or silently (a pen's feeding)
        int stockLeft;  // after the sale
        double gold;
    };
    // With Max the panel asks for 6. If 4 were taken, only 2 are left to sell, paying 2 x 10 / 2 =
    // 10; if all 6 were taken, nothing is sold or paid.
    for (const Case c : {Case{4, false, 0, 10.0}, Case{6, false, 0, 0.0}, Case{4, true, 0, 10.0}}) {
        SCOPED_TRACE(testing::Message() << "taken " << c.taken << (c.told ? " told" : " silently"));
        Start({{kEgg, 6}});
        OpenSell(kEgg);
        Press("Counter/BtnMax");
        ASSERT_EQ(Popup()->currentCount, 6);
        // Both branches lower the same saved stock. The first goes through the controller, the
        // second changes the save behind the open panel's back, so the sale itself has to look at
        // the stock again.
        if (c.told)
            UIController::instance->ChangeProduct(kEgg, -c.taken);
        else
            PlayerPrefSave::ChangeTotalProduct(kEgg, -c.taken);
        game->Frames(1);
        // Counted after the panel was opened and Max pressed, so sounds from those clicks cannot
        // pass for the sale's.
        const int soundsBefore = AudioManager::instance->sourceSound->PlayCount();
        // With the stock gone the panel may have closed by itself or still be open; either is
        // accepted, as long as nothing is sold.
        if (Popup()->IsSellShown()) Press("BtnSell");
        EXPECT_EQ(Stock(kEgg), c.stockLeft);
        EXPECT_DOUBLE_EQ(Gold(), 100.0 + c.gold);
        EXPECT_EQ(AudioManager::instance->sourceSound->PlayCount() > soundsBefore, c.gold > 0.0)
            << "the sale sound plays exactly when something was sold";
        EXPECT_FALSE(RowShown(kEgg));
        EXPECT_TRUE(Find(std::string(kList) + "/Products/Empty")->activeSelf());
    }
}

TEST_F(StorageTest, TheStorageHouseStandsFromLevelThree) {
    Start({{kEgg, 2}}, 9, 2);
    // The missing house is scaled to zero rather than taken out of the scene, so it can still be
    // found, still receives trigger calls and must refuse them itself.
    EXPECT_EQ(Storage()->transform().localScale(), glm::vec3(0.0f));
    Storage()->OnTriggerEnter(Avatar());
    game->Frames(1);
    EXPECT_FALSE(Popup()->IsListShown()) << "a house that is not there cannot be entered";
    // The event carries no level, so the save must already hold 3 when it is posted. No frame runs
    // before the scale is checked: the house has to grow while the event is being handled.
    PlayerPrefSave::SetLevelCurrent(3);
    EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
    EXPECT_EQ(Storage()->transform().localScale(), glm::vec3(1.0f));
    Storage()->OnTriggerEnter(Avatar());
    game->Frames(1);
    EXPECT_TRUE(Popup()->IsListShown());
}

TEST_F(StorageTest, BothHousesWaitForTheirMission) {
    struct Case {
        int mission;
        bool storageRing, storageOpens, houseRing;
    };
    // Mission 7 is too early for both, 8 brings only the main house's ring, and 9 adds the storage
    // house while the main house keeps its ring.
    for (const Case c :
         {Case{7, false, false, false}, Case{8, false, false, true}, Case{9, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission);
        Start({{kEgg, 2}}, c.mission);
        game->Frames(1);
        EXPECT_EQ(Storage()->objCircle->activeSelf(), c.storageRing);
        EXPECT_EQ(House()->objCircle->activeSelf(), c.houseRing);
        Storage()->OnTriggerEnter(Avatar());
        game->Frames(1);
        EXPECT_EQ(Popup()->IsListShown(), c.storageOpens);
    }
}

TEST_F(StorageTest, LeavingTheZoneClosesOnlyTheListAndTheHudComesBackWhenBothAreClosed) {
    Start({{kEgg, 4}});
    Storage()->OnTriggerEnter(Avatar());
    game->Frames(1);
    ASSERT_TRUE(Popup()->IsListShown());
    EXPECT_FALSE(HudColumnsShown());
    // Opens the sell panel over the list, so that leaving the zone finds both of them open.
    Click(std::string(kList) + "/Products/Content/Item_8/BtnSell");
    game->Frames(1);
    Storage()->OnTriggerExit(Avatar());
    game->Frames(1);
    EXPECT_FALSE(Popup()->IsListShown());
    EXPECT_TRUE(Popup()->IsSellShown());
    EXPECT_FALSE(HudColumnsShown()) << "the columns would cover the panel left open";
    // The panel left open still closes by its own button, selling nothing,
    // and then the HUD's columns come back.
    Press("BtnClose");
    EXPECT_FALSE(Popup()->IsSellShown());
    EXPECT_EQ(Stock(kEgg), 4);
    EXPECT_TRUE(HudColumnsShown());
}

TEST_F(StorageTest, TheCloseButtonGivesTheHudBack) {
    Start({{kEgg, 4}});
    Storage()->OnTriggerEnter(Avatar());
    game->Frames(1);
    ASSERT_FALSE(HudColumnsShown());
    // This is the list's own close button. No sell panel was opened, so closing the list alone is
    // enough to bring the columns back.
    Click(std::string(kList) + "/BtnClose");
    game->Frames(1);
    EXPECT_FALSE(Popup()->IsListShown());
    EXPECT_TRUE(HudColumnsShown());
}

TEST_F(StorageTest, ALanguageChangeRenamesTheRowsAndThePriceLine) {
    Start({{kEgg, 2}});
    // Both the list and the sell panel are open when the language changes, so text already on
    // screen has to be rewritten, not just text drawn later.
    OpenSell(kEgg);
    EXPECT_EQ(Row(kEgg, "Name"), "Egg");
    LanguageManager::instance->SetLanguage(LanguageColumn::vni);
    game->Frames(1);
    EXPECT_EQ(Row(kEgg, "Name"), "Trứng");
    // Two eggs open at a count of 1, and 1 x 10 / 2 = 5.
    EXPECT_EQ(Label(std::string(kSell) + "/Price/Text"), "Giá: 5");
}

TEST_F(StorageTest, TheBadgeShowsNewStockUntilTheStorageIsOpened) {
    Start({{kEgg, 4}});
    tb::GameObject* badge = UIController::instance->UIMain->iconNotiStorage.Get();
    ASSERT_NE(badge, nullptr);
    UIController::instance->ChangeProduct(kWheat, 3);  // a harvest
    EXPECT_TRUE(badge->activeSelf());
    // Walking into the house opens the list just as the HUD button does, and that clears the badge
    // too.
    Storage()->OnTriggerEnter(Avatar());
    game->Frames(1);
    EXPECT_FALSE(badge->activeSelf());
    Click(std::string(kList) + "/Products/Content/Item_0/BtnSell");
    game->Frames(1);
    Press("BtnSell");
    EXPECT_FALSE(badge->activeSelf()) << "a sale is not something new in the storage";
}

TEST_F(StorageTest, TheMainHouseCountsItsMissionThenLeadsIntoTheRoom) {
    struct Case {
        int mission;
        bool counted;
        double leavesAfter;  // seconds; negative: it stays
    };
    // Mission 7 neither counts nor leaves the farm. Mission 8 counts the visit and leaves after
    // about a second. Mission 9 has nothing to count and leaves at once, with no time advanced
    // before the check.
    for (const Case c : {Case{7, false, -1.0}, Case{8, true, 1.0}, Case{9, false, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission);
        Start({}, c.mission);
        House()->OnTriggerEnter(Avatar());
        // Arriving again at once (the body jitters on the edge) neither counts nor switches twice.
        House()->OnTriggerEnter(Avatar());
        EXPECT_EQ(PlayerPrefSave::GetCountMission(8), c.counted ? 1 : 0);
        if (c.counted) {
            // One visit is the whole of mission 8, so the count of 1 moves the game on to mission
            // 9 during the same trigger call.
            EXPECT_EQ(PlayerPrefSave::IdMissionCurrent(), 9);
        }
        if (c.leavesAfter > 0.0) {
            // The switch is bracketed: still on the farm at 0.9 seconds, in the room by 1.1.
            game->Seconds(c.leavesAfter - 0.1);
            EXPECT_EQ(GameStateManager::CurrentState(), GameState::SceneFarm);
            game->Seconds(0.2);
        }
        EXPECT_EQ(GameStateManager::CurrentState(),
                  c.leavesAfter < 0.0 ? GameState::SceneFarm : GameState::SceneDecorRoom);
    }
}

TEST_F(StorageTest, TheMissionPanelCanShowTheMainHouseByItsName) {
    Start({}, 8);
    tb::VirtualCamera* tutorial = CameraOverview::instance->tutorialCamera.Get();
    ASSERT_NE(tutorial, nullptr);
    // The camera must start switched off, or the check after the matching name would prove
    // nothing.
    ASSERT_FALSE(tutorial->gameObject().activeSelf());
    // Every listener gets the name and has to compare it with its own. The wrong name is posted
    // first, while the camera is still off, so a reaction to it would show.
    EventDispatcher::Instance().PostEvent<EventID::ViewCameraFollowName>(std::string("StorageHouse"));
    EXPECT_FALSE(tutorial->gameObject().activeSelf()) << "another object's name";
    EventDispatcher::Instance().PostEvent<EventID::ViewCameraFollowName>(std::string("MainHouse"));
    EXPECT_TRUE(tutorial->gameObject().activeSelf());
}

}  // namespace
