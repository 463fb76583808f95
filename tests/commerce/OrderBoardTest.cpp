// The order board on a small farm: the preset first order until the first
// claim, claiming with exactly the stock asked for, the "not enough" notice,
// the countdown and the card's redraw, an order that names one product twice,
// the top-up at a level-up, a restart in the middle of a countdown, and the
// camera and HUD around opening and closing.
#include <glm/vec4.hpp>

#include "commerce/ItemOder.h"
#include "commerce/UIOder.h"
#include "core/CurrencyManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/CameraOverview.h"
#include "support/ProgressionWorld.h"
#include "ui/BaseUI.h"
#include "ui/NotiManager.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;
using progression::World;

namespace {

// Product ids of the two lines in the preset order. Stock() also builds its storage key from them,
// so eggs are kept under "TotalProduct8".
constexpr int kEgg = 8, kBread = 10;

// What the bus carried while alive: experience gains and mission messages.
struct Heard {
    // Each gain is kept as its own entry, so a reward posted twice shows up as a second element
    // and not as a larger sum.
    std::vector<float> exp;
    std::vector<MessageMission> missions;
    // The dispatcher is given this object's address, so a Heard has to stay where it was built
    // until its destructor runs.
    Heard() {
        EventDispatcher::Instance().RegisterListener<EventID::OnChangeExp>(this, &Heard::OnExp);
        EventDispatcher::Instance().RegisterListener<EventID::OnUpdateMission>(this, &Heard::OnMission);
    }
    // Mirrors the constructor pair by pair. A listener left behind would be called on a dead
    // object by the next test that posts the event.
    ~Heard() {
        EventDispatcherExtension::RemoveListener<EventID::OnChangeExp>(this, &Heard::OnExp);
        EventDispatcherExtension::RemoveListener<EventID::OnUpdateMission>(this, &Heard::OnMission);
    }
    void OnExp(float gain) { exp.push_back(gain); }
    void OnMission(const MessageMission& m) { missions.push_back(m); }
};

// Members are destroyed in reverse order, so the world goes before the store and catalogue it was
// built from. The store outlives each Start(), which is what lets a test play a restart.
struct OrderBoardTest : ::testing::Test {
    tb::MemoryStore store;
    Catalogue catalogue = progression::ShippedCatalogue();
    std::unique_ptr<World> world;

    // A start of the game; the farm gets a notice line to read.
    void Start() {
        // The old world must be gone first: assigning the new one directly would build it while
        // the old one still lived and listened on the shared dispatcher.
        world.reset();
        world = std::make_unique<World>(store, catalogue, [](tb::Scene& s) {
            tb::GameObject* canvas = s.FindRoot("Canvas");
            tb::GameObject& line = tb::CreateUiObject(*canvas, "UINoti");
            auto& text = line.AddComponent<tb::Text>();
            line.AddComponent<NotiManager>().txtDes = &text;
        });
    }
    void TearDown() override { world.reset(); }

    // Looked up on each call, because Start() replaces the whole scene. A reference kept from
    // before a Start() would dangle.
    UIOder& Board() { return *world->engine->scenes().FindObjectOfType<UIOder>(); }
    ItemOder& Card(int slot) { return *Board().listItemOder[size_t(slot)].Get(); }
    void Open() {
        Board().ShowOderOnUI();
        world->Seconds(0.6);
    }
    // Writes the stored count and posts nothing. A card that is already open needs OnChangeProduct
    // before it draws the new number.
    static void Stock(int id, int count) {
        PlayerPrefSave::SetInt("TotalProduct" + std::to_string(id), count);
    }
    static int StockOf(int id) { return PlayerPrefSave::GetTotalProduct(id); }
    // The text sits in the row's second child and reads held/needed, such as "5/6".
    std::string RowText(int slot, int row) {
        return Card(slot).listItemProducts[size_t(row)]->GetChild(1)->GetComponent<tb::Text>()->text;
    }
    glm::vec4 RowColour(int slot, int row) {
        return Card(slot).listItemProducts[size_t(row)]->GetChild(1)->GetComponent<tb::Text>()->color;
    }
    // The claim button's state is read from its image colour. Despite their prefix, spr_enough and
    // spr_notEnough are compared here as colours, not sprites.
    glm::vec4 ClaimLook(int slot) {
        return Card(slot).btnClaim->gameObject().GetComponent<tb::Image>()->color;
    }
    std::string Countdown(int slot) {
        return Card(slot).objNextOder->GetChild(1)->GetComponent<tb::Text>()->text;
    }
    // The overlay is active for as long as the card counts down to its next order.
    bool Overlay(int slot) { return Card(slot).objNextOder->activeSelf(); }
    static std::string Caption(int id) { return LanguageManager::instance->GetValueLanguage(id); }
};

TEST_F(OrderBoardTest, ANewPlayerFindsThePresetInSlotZeroUntilTheFirstClaim) {
    Start();
    ASSERT_EQ(Board().oders.size(), 2u);  // level 1 holds two orders
    const Oder& first = Board().oders[0];
    ASSERT_EQ(first.ProductNeed.size(), 2u);
    EXPECT_EQ(first.ProductNeed[0].idProduct, kEgg);
    EXPECT_EQ(first.ProductNeed[0].countNeed, 6);
    EXPECT_EQ(first.ProductNeed[1].idProduct, kBread);
    EXPECT_EQ(first.ProductNeed[1].countNeed, 1);
    EXPECT_EQ(first.exp, 63.0f);
    // Six eggs at 10 and one bread at 25 make 85, the sum the claim tests expect to be paid.
    EXPECT_EQ(first.gold, 6 * 10.0f + 25.0f);
    EXPECT_EQ(first.nameOder, "oder 0");
    EXPECT_EQ(Board().oders[1].nameOder, "oder 1");

    // Not yet claimed: the next start shows it again.
    Start();
    EXPECT_EQ(Board().oders[0].exp, 63.0f);
    EXPECT_EQ(Board().oders[0].ProductNeed.size(), 2u);

    // Claimed once (any order): every later board is drawn.
    PlayerPrefSave::SetFirstOder(1);
    // The flag has to be stored before this start, since the board is filled while the world
    // starts.
    Start();
    // The preset would fail here: bread is not yet unlocked at level 1.
    for (const Oder& o : Board().oders)
        for (const ItemOderNeed& line : o.ProductNeed)
            EXPECT_LE(catalogue.Product(line.idProduct)->levelUnlock, 1) << o.nameOder;
    EXPECT_NE(Board().oders[0].ProductNeed.size(), 2u);  // level 1 draws one line
}

TEST_F(OrderBoardTest, ClaimingWithExactlyTheStockTakesItAllAndPays) {
    Start();
    Stock(kEgg, 6);
    Stock(kBread, 1);
    Open();
    EXPECT_EQ(RowText(0, 0), "6/6");
    EXPECT_EQ(RowText(0, 1), "1/1");
    EXPECT_EQ(RowColour(0, 0), Card(0).colorEnough);
    EXPECT_EQ(ClaimLook(0), Card(0).spr_enough);
    EXPECT_TRUE(Card(0).listItemProducts[0]->activeSelf());
    // The order has two lines, so the card's third row stays hidden.
    EXPECT_FALSE(Card(0).listItemProducts[2]->activeSelf());
    EXPECT_EQ(Card(0).txtGold->text, "85");
    EXPECT_EQ(Card(0).txtExp->text, "63");

    const double gold = PlayerPrefSave::Gold();
    // Created after opening, so it hears what the claim posts and nothing from the start.
    Heard heard;
    Card(0).btnClAIM();
    EXPECT_EQ(StockOf(kEgg), 0);
    EXPECT_EQ(StockOf(kBread), 0);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 85.0);
    ASSERT_EQ(heard.exp.size(), 1u);
    EXPECT_EQ(heard.exp[0], 63.0f);
    ASSERT_EQ(heard.missions.size(), 1u);
    // The claim reports to mission 6 whatever mission is current; the mission panel decides
    // whether the message counts.
    EXPECT_EQ(heard.missions[0].id, 6);
    EXPECT_EQ(heard.missions[0].count, 1);
    EXPECT_EQ(PlayerPrefSave::FirstOder(), 1);
    // Slot 0 already holds its next order, drawn from what level 1 makes.
    EXPECT_NE(Board().oders[0].exp, 63.0f);
    EXPECT_EQ(Board().oders[0].nameOder, "oder 0");
}

TEST_F(OrderBoardTest, ShortStockShowsTheNoticeAndChangesNothing) {
    Start();
    // One egg short while the bread suffices: each row is coloured by its own product, but the
    // button needs every line covered.
    Stock(kEgg, 5);
    Stock(kBread, 1);
    Open();
    EXPECT_EQ(RowText(0, 0), "5/6");
    EXPECT_EQ(RowColour(0, 0), Card(0).colorNotEnough);
    EXPECT_EQ(RowColour(0, 1), Card(0).colorEnough);
    EXPECT_EQ(ClaimLook(0), Card(0).spr_notEnough);

    const double gold = PlayerPrefSave::Gold();
    Heard heard;
    Card(0).btnClAIM();
    EXPECT_EQ(NotiManager::instance->txtDes->text, Caption(36));
    EXPECT_EQ(StockOf(kEgg), 5);
    EXPECT_EQ(StockOf(kBread), 1);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold);
    EXPECT_TRUE(heard.exp.empty());
    EXPECT_TRUE(heard.missions.empty());
    // A refused claim must not use up the preset, or the next start would replace it with a drawn
    // order.
    EXPECT_EQ(PlayerPrefSave::FirstOder(), 0);
    EXPECT_FALSE(Overlay(0));
    EXPECT_EQ(Board().oders[0].exp, 63.0f);

    // The stock arriving while the board is open turns the card ready.
    Stock(kEgg, 6);
    EventDispatcher::Instance().PostEvent<EventID::OnChangeProduct>();
    EXPECT_EQ(RowText(0, 0), "6/6");
    EXPECT_EQ(ClaimLook(0), Card(0).spr_enough);
}

TEST_F(OrderBoardTest, TheCountdownReadsTheSecondsLeftThenTheCardShowsTheNewOrder) {
    Start();
    Stock(kEgg, 6);
    Stock(kBread, 1);
    Open();
    Card(0).btnClAIM();
    // A copy of what the board already holds for the slot. The card keeps the claimed order until
    // the countdown ends, so the two differ for five seconds.
    const Oder next = Board().oders[0];
    ASSERT_TRUE(Overlay(0));
    const std::string prefix = Caption(103) + " ";
    EXPECT_EQ(Countdown(0), prefix + "5s");
    // Under the overlay the card still shows the claimed order.
    EXPECT_EQ(Card(0).txtExp->text, "63");

    // A claim reaching the card while it counts takes nothing.
    for (const ItemOderNeed& line : next.ProductNeed) Stock(line.idProduct, 1000);
    // Read after the first claim, so its 85 is already included. With 1000 of each product in
    // stock, the second claim can be refused for the countdown alone, not for lack of goods.
    const double gold = PlayerPrefSave::Gold();
    Card(0).btnClAIM();
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold);
    for (const ItemOderNeed& line : next.ProductNeed) EXPECT_EQ(StockOf(line.idProduct), 1000);

    // One second per step: "5s" at the claim, "4s" after one second, "1s" after four. The fifth
    // second, below, removes the overlay.
    for (const char* left : {"4s", "3s", "2s", "1s"}) {
        world->Seconds(1.0);
        EXPECT_EQ(Countdown(0), prefix + left);
        EXPECT_TRUE(Overlay(0)) << left;
    }
    world->Seconds(1.0);
    EXPECT_FALSE(Overlay(0));
    EXPECT_EQ(Card(0).oder.exp, next.exp);
    EXPECT_EQ(Card(0).txtExp->text, CurrencyManager::Convert(next.exp));
    ASSERT_EQ(Card(0).oder.ProductNeed.size(), next.ProductNeed.size());
    // The full 1000 also shows that the refused claim took nothing.
    EXPECT_EQ(RowText(0, 0), "1000/" + std::to_string(next.ProductNeed[0].countNeed));
    // The other card was never touched.
    EXPECT_FALSE(Overlay(1));
}

TEST_F(OrderBoardTest, LinesOfOneProductShareTheStockSoAClaimNeverTakesMoreThanIsHeld) {
    Start();
    // Built by hand, because drawn orders never repeat a product. It is put on the board before
    // Open(), so the card shows it.
    Oder twice;
    twice.nameOder = "oder 1";
    twice.ProductNeed = {{0, 0, 5}, {0, 0, 5}};
    twice.gold = 40.0f;
    Board().oders[1] = twice;
    Stock(0, 6);  // covers each line alone, not both
    Open();
    // The first line needs 5 and 6 are held, yet it is marked short: both lines are measured
    // against their joint need of 10.
    EXPECT_EQ(RowColour(1, 0), Card(1).colorNotEnough);
    EXPECT_EQ(ClaimLook(1), Card(1).spr_notEnough);
    const double gold = PlayerPrefSave::Gold();
    Card(1).btnClAIM();
    EXPECT_EQ(StockOf(0), 6);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold);

    // No OnChangeProduct follows, so the card was last drawn with 6 held. The claim has to count
    // the stock afresh to succeed.
    Stock(0, 10);
    Card(1).btnClAIM();
    EXPECT_EQ(StockOf(0), 0);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 40.0);
}

TEST_F(OrderBoardTest, ALevelUpAddsTheNewSlotsAndKeepsTheOrders) {
    // Entry 0 serves level 1 and entry 1 level 2, so levelling up grows the board from two orders
    // to three. The world is built from this catalogue, so the change comes before Start().
    catalogue.dataOders[0].CountOder = 2;
    catalogue.dataOders[1].CountOder = 3;
    Start();
    Open();
    // Copies, because the list grows below and references into it might not survive that.
    const Oder first = Board().oders[0], second = Board().oders[1];
    EXPECT_FALSE(Card(2).gameObject().activeSelf());

    // The event carries no level, so the new one must be stored before it is posted.
    PlayerPrefSave::SetLevelCurrent(2);
    EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
    ASSERT_EQ(Board().oders.size(), 3u);
    EXPECT_EQ(Board().oders[0].exp, first.exp);
    EXPECT_EQ(Board().oders[0].ProductNeed.size(), first.ProductNeed.size());
    EXPECT_EQ(Board().oders[1].gold, second.gold);
    EXPECT_EQ(Board().oders[2].nameOder, "oder 2");
    EXPECT_FALSE(Board().oders[2].ProductNeed.empty());
    // The open board shows the new card at once.
    EXPECT_TRUE(Card(2).gameObject().activeSelf());

    // A level-up that brings no new slot leaves the board as it is.
    const float third = Board().oders[2].gold;
    // The level is still 2 and three orders are already there, so nothing may be added or redrawn.
    EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
    ASSERT_EQ(Board().oders.size(), 3u);
    EXPECT_EQ(Board().oders[2].gold, third);
}

TEST_F(OrderBoardTest, ARestartInTheMiddleOfACountdownKeepsWhatWasPaidAndDrawsANewBoard) {
    Start();
    Stock(kEgg, 6);
    Stock(kBread, 1);
    Open();
    const double gold = PlayerPrefSave::Gold();
    Card(0).btnClAIM();
    // Two of the five seconds have passed, so the restart falls inside the countdown.
    world->Seconds(2.0);
    ASSERT_TRUE(Overlay(0));

    Start();
    EXPECT_EQ(PlayerPrefSave::FirstOder(), 1);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 85.0);
    EXPECT_EQ(StockOf(kEgg), 0);
    EXPECT_EQ(StockOf(kBread), 0);
    ASSERT_EQ(Board().oders.size(), 2u);
    EXPECT_NE(Board().oders[0].exp, 63.0f);
    Open();
    // The countdown is not carried over: both cards come back ready to claim.
    for (int slot : {0, 1}) {
        EXPECT_FALSE(Overlay(slot)) << slot;
        EXPECT_FALSE(Card(slot).IsCountingDown()) << slot;
    }
}

TEST_F(OrderBoardTest, OpenedFromTheBoardTheCameraFramesItUntilEscapeCloses) {
    Start();
    // The event passes a pointer to this object's transform, so the spot is made a child of the
    // farm and lives as long as the scene.
    tb::GameObject& spot = world->engine->scenes().Find("Farm")->CreateChild("OrderBoard");
    spot.transform().SetPosition({4.0f, 0.0f, 7.2f});
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIOder>(&spot.transform());
    world->Seconds(0.6);
    ASSERT_NE(CameraOverview::instance, nullptr);
    tb::VirtualCamera* view = CameraOverview::instance->virtualCamera.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Board().IsOpen());
    EXPECT_TRUE(view->gameObject().activeSelf());

    world->PressKey(tb::Key::Escape);
    world->Seconds(0.6);
    EXPECT_FALSE(Board().IsOpen());
    // The overview camera is active only while the board is open; left on, it would keep framing
    // the board after closing.
    EXPECT_FALSE(view->gameObject().activeSelf());
}

}  // namespace
