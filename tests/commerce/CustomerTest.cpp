// Walking customers and the counter popup on a small farm: the wish rules,
// the spawner's gates (level, tutorial, spots, cap), paying, refusing and
// running out of patience, the bubble following the stock, and the popup's
// buttons and keys. The farm has no navmesh, so a customer's walk ends a
// moment after it starts (as when the ground runs out).
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

#include "commerce/CustomerController.h"
#include "commerce/CustomerManager.h"
#include "commerce/UICustomer.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "platform/base/Random.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/ProgressionWorld.h"
#include "ui/BaseUI.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;
using progression::World;

namespace {

// The product id comes from the controller, so the stock set in these tests is for the product the
// tutorial customer asks for.
constexpr int kEgg = CustomerController::kTutorialProduct;

// Mission messages and HUD show/hide requests seen while alive.
struct Heard {
    std::vector<MessageMission> missions;
    // Kept in order of arrival, so a test can tell a hide followed by a show (false, true) from
    // the reverse.
    std::vector<bool> mainUi;
    std::vector<float> exp;
    int customerChanges = 0;
    // The bus is given this object's address, so a Heard has to stay where it was made. The tests
    // create it after the customer has arrived, which keeps messages from the start and the walk
    // out of the counts.
    Heard() {
        auto& bus = EventDispatcher::Instance();
        bus.RegisterListener<EventID::OnUpdateMission>(this, &Heard::Mission);
        bus.RegisterListener<EventID::OnChangeMainUI>(this, &Heard::MainUi);
        bus.RegisterListener<EventID::OnChangeExp>(this, &Heard::Exp);
        bus.RegisterListener<EventID::OnCustomerChange>(this, &Heard::Changed);
    }
    // Removes the same four pairs the constructor registered. The dispatcher is reached through a
    // global instance and outlives a Heard, which in the looped tests ends with each pass; a pair
    // left behind would point at a dead local.
    ~Heard() {
        EventDispatcherExtension::RemoveListener<EventID::OnUpdateMission>(this, &Heard::Mission);
        EventDispatcherExtension::RemoveListener<EventID::OnChangeMainUI>(this, &Heard::MainUi);
        EventDispatcherExtension::RemoveListener<EventID::OnChangeExp>(this, &Heard::Exp);
        EventDispatcherExtension::RemoveListener<EventID::OnCustomerChange>(this, &Heard::Changed);
    }
    void Mission(const MessageMission& m) { missions.push_back(m); }
    void MainUi(bool shown) { mainUi.push_back(shown); }
    void Exp(float e) { exp.push_back(e); }
    void Changed() { ++customerChanges; }
};

// A fixture that can start several worlds in one test. The store is kept between starts, so stock,
// gold and served counts carry over unless a test sets them or measures from a baseline. The store
// and catalogue are declared before the world because the world is built from them and has to be
// destroyed first.
struct CustomerTest : ::testing::Test {
    static constexpr int kSpots = 7;  // more than the cap, so the cap can be reached
    tb::MemoryStore store;
    Catalogue catalogue = progression::ShippedCatalogue();
    std::unique_ptr<World> world;
    // Filled by BuildCounter on each start, so it refers to the body in the current world.
    tb::Handle<tb::GameObject> avatarBody;

    // A start with this level and mission; `loop` false stops the spawn
    // loop so the test makes each spawn attempt itself.
    void Start(int level, int mission, bool loop = false) {
        // The old world has to go first. Assigning the new one directly would construct it while
        // the old one was still alive, and both are reached through the same static instances,
        // such as CustomerManager::instance.
        world.reset();
        store.SetInt("LevelCurrent", level);
        store.SetInt("IdMissionCurrent", mission);
        // Level and mission are already in the store here, so the new world begins with them.
        // BuildCounter runs as the callback that fills its scene.
        world = std::make_unique<World>(store, catalogue, [this](tb::Scene& s) { BuildCounter(s); });
        if (!loop) Manager().StopAllCoroutines();
        // The cap is set by hand, as the stopped loop cannot be relied on for it: one customer
        // below kTutorialMissionEnd, six from there on. Mission 9 gives the six that the cap test
        // fills.
        Manager().MaxCustomer = mission < CustomerController::kTutorialMissionEnd ? 1 : 6;
    }
    void TearDown() override { world.reset(); }

    // Lays out the least a customer needs: a row of waiting spots, a spawn point on either side,
    // one template to copy and a body that can enter zones. It must add the CustomerManager,
    // because Start uses its instance as soon as the world exists.
    void BuildCounter(tb::Scene& s) {
        auto& counter = s.CreateObject("Counter");
        auto& manager = counter.AddComponent<CustomerManager>();
        for (int i = 0; i < kSpots; ++i) {
            auto& spot = counter.CreateChild("PosWait_" + std::to_string(i));
            spot.transform().SetPosition({float(i), 0.0f, 2.0f});
            // The empty second member marks the spot as free; it holds the customer once one is
            // sent there.
            manager.ListPosWait.push_back({&spot, {}});
        }
        for (float x : {-20.0f, 20.0f}) {
            auto& point = s.CreateObject("Spawn");
            point.transform().SetPosition({x, 0.0f, 5.0f});
            manager.posSpawn.emplace_back(&point);
        }
        auto& templates = counter.CreateChild("Templates");
        // An inactive parent keeps the template itself out of play, while the manager still
        // reaches it through prefCustomers.
        templates.SetActive(false);
        auto& customer = templates.CreateChild("Customer");
        auto& controller = customer.AddComponent<CustomerController>();
        controller.bubbleAnchor = &customer.CreateChild("BubbleAnchor");
        manager.prefCustomers.emplace_back(&customer);
        // The avatar's body, as the zones see it.
        auto& body = s.CreateObject("AvatarBody");
        body.SetTag("MainPlayer");
        // The tests hand this collider to OnTriggerEnter and OnTriggerExit themselves, so the body
        // needs no position and never has to walk into a zone.
        body.AddComponent<tb::BoxCollider>();
        avatarBody = &body;
    }

    // Look this up again after every Start, since the instance belongs to the world that was just
    // replaced.
    CustomerManager& Manager() { return *CustomerManager::instance; }
    // Keeps the order of customerControllers and skips handles whose object is gone. Waiting
    // relies on that order when it takes the last entry as the newest customer.
    std::vector<CustomerController*> Present() {
        std::vector<CustomerController*> out;
        for (auto& h : Manager().customerControllers)
            if (tb::GameObject* g = h.Get()) out.push_back(g->GetComponent<CustomerController>());
        return out;
    }
    // One customer sent out and waiting at its spot.
    CustomerController& Waiting() {
        // Needs a free spot and room under the cap. EXPECT is used because ASSERT returns without
        // a value and so cannot stand in a function that returns a reference.
        EXPECT_TRUE(Manager().SpawnCustomer());
        CustomerController* c = Present().back();
        // Long enough for the walk to start and, with no navmesh, to end, which puts the customer
        // in WaitOder.
        world->Seconds(1.2);
        EXPECT_EQ(c->currentStatusCustomer, StatusCustomer::WaitOder);
        return *c;
    }
    tb::Collider& Body() { return *avatarBody.Get()->GetComponent<tb::BoxCollider>(); }
    UICustomer& Counter() {
        return *world->engine->scenes().Find("CanvasFarmPopup")->Find("UICustomer")->GetComponent<UICustomer>();
    }
    // Writes the store directly and sends no message, so it suits stock set before a customer
    // arrives. To change stock under a bubble already on show, use StockChanged, which takes a
    // difference and not a total.
    void SetStock(int id, int n) { store.SetInt("TotalProduct" + std::to_string(id), n); }
    static void StockChanged(int id, int delta) { UIController::instance->ChangeProduct(id, delta); }
};

// The count is r x window x quantity over the production time divided by configTime, rounded up
// and held between 1 and 1000. In the sixth case the time is 120 / 2 = 60, so 60 x 3 / 60 gives 3;
// left scaled it would be 1.5 and round to 2.
TEST(CustomerWish, CountAndExperienceRounding) {
    struct Case {
        float r, window;
        int quantity;
        float timeProduce, configTime;
        int expected;
    } cases[] = {
        {0.5f, 30.0f, 3, 60.0f, 1.0f, 1},        // 0.75 asks for one
        {0.1f, 30.0f, 1, 10.0f, 1.0f, 1},        // 0.3 is raised to one
        {1.0f, 120.0f, 6, 30.0f, 1.0f, 24},      // exact
        {0.6f, 60.0f, 6, 30.0f, 1.0f, 8},        // 7.2 rounds up
        {1.0f, 120.0f, 100, 5.0f, 1.0f, 1000},   // 2,400 is capped
        {1.0f, 60.0f, 3, 120.0f, 2.0f, 3},       // a scaled time counts unscaled
        {1.0f, 60.0f, 3, 0.0f, 1.0f, 1000},      // made in no time: the most
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomerController::CountNeedFor(c.r, c.window, c.quantity, c.timeProduce, c.configTime), c.expected)
            << c.r << " x " << c.window << " x " << c.quantity << " / " << c.timeProduce;
    // Halves go to the even neighbour: 2.5 pays 2 while 3.5 pays 4, and 0.5 pays nothing.
    for (auto [raw, paid] : {std::pair{2.5, 2.0f}, {3.5, 4.0f}, {2.4, 2.0f}, {0.5, 0.0f}, {7.6, 8.0f}})
        EXPECT_EQ(CustomerController::RoundExp(raw), paid) << raw;
}

TEST(CustomerWish, TutorialAsksForTwoEggsOtherwiseOneUnlockedProduct) {
    const Catalogue catalogue = progression::ShippedCatalogue();
    // A fixed seed makes the fifty draws below the same on every run.
    tb::Random random(11);
    const Oder tutorial = CustomerController::FormWish(catalogue, 4, 7, 30.0f, 1.0f, random);
    ASSERT_EQ(tutorial.ProductNeed.size(), 1u);
    EXPECT_EQ(tutorial.ProductNeed[0].idProduct, kEgg);
    EXPECT_EQ(tutorial.ProductNeed[0].countNeed, 2);
    const ItemProduct& egg = *catalogue.Product(kEgg);
    // Two eggs at one and a half times their price make three prices.
    EXPECT_FLOAT_EQ(tutorial.gold, 3.0f * egg.price);
    EXPECT_FLOAT_EQ(tutorial.exp, egg.exp);

    // Random wishes are checked against the rules and not exact values: the product is unlocked at
    // level 4, and the count lies between 1 and what the largest factor, r = 1, would give.
    for (int draw = 0; draw < 50; ++draw) {
        const Oder wish = CustomerController::FormWish(catalogue, 4, 9, 60.0f, 1.0f, random);
        ASSERT_EQ(wish.ProductNeed.size(), 1u);
        const ItemOderNeed& line = wish.ProductNeed[0];
        const ItemProduct& p = *catalogue.Product(line.idProduct);
        EXPECT_LE(p.levelUnlock, 4) << p.name;
        EXPECT_GE(line.countNeed, 1);
        EXPECT_LE(line.countNeed, CustomerController::CountNeedFor(1.0f, 60.0f, p.Quantity, p.timeProduce, 1.0f));
        EXPECT_FLOAT_EQ(wish.gold, p.price * float(line.countNeed) * 1.5f);
        // Half the experience of the units asked for, rounded only after multiplying: three units
        // of 3 exp give 4.5, which pays 4.
        EXPECT_EQ(wish.exp, CustomerController::RoundExp(double(p.exp) * line.countNeed * 0.5));
    }
}

TEST_F(CustomerTest, NobodyComesBeforeLevelFourAndTheTutorialSendsOneToTheFifthSpot) {
    // The real spawn loop is left running here, because its level gate is what is being tested.
    Start(3, 7, true);
    world->Seconds(30.0);
    EXPECT_TRUE(Present().empty());

    // The level rises in the running world, so the loop has to read it afresh on a later attempt;
    // the next wait gives it time for one.
    PlayerPrefSave::SetLevelCurrent(4);
    world->Seconds(2.1);
    ASSERT_EQ(Present().size(), 1u);
    CustomerController& c = *Present()[0];
    // Spots count from zero, so the fifth is index 4.
    EXPECT_EQ(Manager().SpotOf(c.gameObject()), CustomerManager::kTutorialSpot);
    // Placed on the spot itself, and the mission arrow points there.
    EXPECT_EQ(c.transform().position(), Manager().ListPosWait[4].posWait.Get()->transform().position());
    EXPECT_EQ(UIMission::instance->target.Get(), Manager().ListPosWait[4].posWait.Get());
    EXPECT_EQ(c.oder.ProductNeed[0].idProduct, kEgg);
    world->Seconds(10.0);
    EXPECT_EQ(Present().size(), 1u);  // one at a time
}

TEST_F(CustomerTest, LeavingCustomersKeepTheirSpotAndCountTowardsTheCap) {
    Start(5, 9);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Manager().SpawnCustomer()) << i;
    EXPECT_FALSE(Manager().SpawnCustomer());  // the cap of six, with a spot still free
    std::vector<std::string> names;
    // One template serves all six, and the number in the name runs 0 to 2 and starts again. tempX
    // differs along that cycle, from 30 for the first to 120 for the third.
    for (CustomerController* c : Present()) names.push_back(c->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"customer0", "customer1", "customer2", "customer0", "customer1",
                                               "customer2"}));
    EXPECT_EQ(Present()[0]->tempX, 30.0f);
    EXPECT_EQ(Present()[2]->tempX, 120.0f);

    world->Seconds(1.2);
    CustomerController& leaving = *Present()[0];
    // Noted now because the spot is checked again after the customer has left it and can no longer
    // be looked up by it.
    const int spot = Manager().SpotOf(leaving.gameObject());
    leaving.Refuse();
    EXPECT_EQ(leaving.currentStatusCustomer, StatusCustomer::GoHome);
    EXPECT_EQ(Manager().SpotOf(leaving.gameObject()), spot);
    // Seven spots and six customers leave one spot free, so it is the cap that refuses: someone on
    // the way home still counts.
    EXPECT_FALSE(Manager().SpawnCustomer());
    world->Seconds(1.2);  // out of the farm: back to the pool, spot free
    // The reference stays usable because a departed customer is switched off and kept, not
    // destroyed.
    EXPECT_FALSE(leaving.gameObject().activeSelf());
    EXPECT_EQ(Present().size(), 5u);
    EXPECT_TRUE(Manager().ListPosWait[size_t(spot)].customerWait.Get() == nullptr);
    EXPECT_TRUE(Manager().SpawnCustomer());
    EXPECT_TRUE(leaving.gameObject().activeSelf());  // the pooled copy is reused
}

TEST_F(CustomerTest, NoFreeSpotNoCustomer) {
    Start(5, 9);
    // Puts the cap out of reach, so the seven spots are the only limit left.
    Manager().MaxCustomer = 100;
    for (int i = 0; i < kSpots; ++i) ASSERT_TRUE(Manager().SpawnCustomer()) << i;
    EXPECT_FALSE(Manager().SpawnCustomer());
    EXPECT_EQ(Present().size(), size_t(kSpots));
}

TEST_F(CustomerTest, AWishCoveredExactlyIsSoldAndPaid) {
    Start(4, 7);
    SetStock(kEgg, 2);
    CustomerController& c = Waiting();
    Heard heard;
    // Gold is measured from here because only the change matters, not what the save began with.
    const double gold = PlayerPrefSave::Gold();
    c.SellProduct();
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), 0);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 30.0 + 150.0);  // the offer, then mission 7's reward
    // The tutorial wish pays the experience of one egg, 6, the same as half of two eggs.
    EXPECT_EQ(heard.exp, std::vector<float>{6.0f});
    EXPECT_EQ(PlayerPrefSave::AllCutsomers(), 1);
    EXPECT_EQ(heard.customerChanges, 1);
    EXPECT_EQ(c.currentStatusCustomer, StatusCustomer::GoHome);
    // Paying posts mission 7 twice: from paying and from setting off home.
    ASSERT_EQ(heard.missions.size(), 2u);
    for (const MessageMission& m : heard.missions) EXPECT_EQ(m.id, 7);
    // A second press on a leaving customer sells nothing more.
    SetStock(kEgg, 5);
    // Five eggs would cover the wish, so only the GoHome status can stop this sale.
    c.SellProduct();
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), 5);
    EXPECT_EQ(PlayerPrefSave::AllCutsomers(), 1);
}

// One egg against a wish for two. The failed attempt takes no egg and pays no gold, but it does
// end the countdown that sends an untouched customer home in the next test.
TEST_F(CustomerTest, AShortSaleChangesNothingAndTheCustomerThenNeverTimesOut) {
    Start(4, 7);
    SetStock(kEgg, 1);
    CustomerController& c = Waiting();
    const double gold = PlayerPrefSave::Gold();
    c.SellProduct();
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), 1);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold);
    EXPECT_EQ(c.currentStatusCustomer, StatusCustomer::WaitOder);
    world->Seconds(200.0);
    EXPECT_EQ(c.currentStatusCustomer, StatusCustomer::WaitOder);
}

// Both ways of leaving without a sale must end alike, even with ten eggs in stock. The single
// mission message comes from setting off home; a paid sale adds one of its own.
TEST_F(CustomerTest, RefusedOrOutOfPatienceLeavesUnpaidWithOneMissionMessage) {
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "out of patience");
        Start(4, 7);
        SetStock(kEgg, 10);
        CustomerController& c = Waiting();
        Heard heard;
        const double gold = PlayerPrefSave::Gold();
        if (refuse) {
            c.Refuse();
        } else {
            // Waiting has already used 1.2 seconds, so this stops 0.3 seconds short of the
            // patience counted from the spawn. The further second passes it by 0.7, which leaves
            // room for the short walk before the countdown begins.
            world->Seconds(CustomerController::kPatiencePerLine - 1.5);
            EXPECT_EQ(c.currentStatusCustomer, StatusCustomer::WaitOder);
            world->Seconds(1.0);
        }
        EXPECT_EQ(c.currentStatusCustomer, StatusCustomer::GoHome);
        EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), 10);
        EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 150.0);  // only the tutorial's reward
        EXPECT_EQ(PlayerPrefSave::AllCutsomers(), 0);
        EXPECT_EQ(heard.missions.size(), 1u);
    }
}

TEST_F(CustomerTest, StockArrivingSwapsTheListForTheCompleteMark) {
    Start(4, 7);
    SetStock(kEgg, 0);
    CustomerController& c = Waiting();
    tb::GameObject& list = *c.objListMaterial.Get();
    tb::GameObject& mark = *c.objNotiComplete.Get();
    EXPECT_TRUE(list.activeSelf());
    EXPECT_FALSE(mark.activeSelf());
    // The first child of the list is the first row, and that row's second child is its count text.
    tb::Text& line = *list.GetChild(0)->GetChild(1)->GetComponent<tb::Text>();
    EXPECT_EQ(line.text, "0/2");
    EXPECT_EQ(line.color, c.colorNotEnough);
    EXPECT_FALSE(list.GetChild(1)->activeSelf());  // one line, one row

    StockChanged(kEgg, 2);
    EXPECT_FALSE(list.activeSelf());
    EXPECT_TRUE(mark.activeSelf());
    // The row is rewritten even while the list is hidden, so it is right when the list comes back.
    EXPECT_EQ(line.text, "2/2");
    EXPECT_EQ(line.color, c.colorEnough);
    // One egg of two is short again, so the swap has to work in both directions.
    StockChanged(kEgg, -1);
    EXPECT_TRUE(list.activeSelf());
    EXPECT_FALSE(mark.activeSelf());
}

TEST_F(CustomerTest, TheCounterShowsTheWishAndSellsOrRefusesByButtonOrKey) {
    struct Case {
        int stock;
        tb::Key key;
        int caption;
        StatusCustomer after;
    } cases[] = {
        {2, tb::Key::Q, LanguageId::CustomerSell, StatusCustomer::GoHome},
        {1, tb::Key::Q, LanguageId::CustomerNotEnough, StatusCustomer::WaitOder},
        {2, tb::Key::E, LanguageId::CustomerSell, StatusCustomer::GoHome},
    };
    // Q sells and E refuses. The short case separates the two results of Q: the counter closes,
    // but the customer stays.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stock);
        Start(4, 7);
        SetStock(kEgg, k.stock);
        CustomerController& c = Waiting();
        UICustomer& ui = Counter();
        // Keys do nothing while the counter is closed.
        world->PressKey(k.key);
        EXPECT_EQ(c.currentStatusCustomer, StatusCustomer::WaitOder);

        // Created after the key press on the closed counter, so the HUD list holds only what
        // opening and closing post.
        Heard heard;
        c.OnTriggerEnter(Body());
        // Gives the popup time to open before its contents are read.
        world->Seconds(0.6);
        ASSERT_TRUE(ui.IsShown());
        EXPECT_EQ(ui.txtName->text, c.nameChar + ":");
        // Two eggs at 10 gold, times 1.5.
        EXPECT_EQ(ui.txtCoin->text, "30");
        EXPECT_EQ(ui.btnSell->gameObject().GetChild(0)->GetComponent<tb::Text>()->text,
                  LanguageManager::instance->GetValueLanguage(k.caption));
        tb::GameObject& row = *ui.listProduct->GetChild(0);
        EXPECT_EQ(row.GetChild(1)->GetComponent<tb::Text>()->text, std::to_string(k.stock) + "/2");
        // The bubble is hidden by its scale, since the active flag already tells whether the list
        // or the complete mark is showing.
        EXPECT_EQ(c.objListMaterial->transform().localScale().x, 0.0f);  // the bubble gives way
        EXPECT_EQ(heard.mainUi, std::vector<bool>{false});

        world->PressKey(k.key);
        EXPECT_EQ(c.currentStatusCustomer, k.after);
        // Only a completed sale takes the eggs. Refusing with E also ends in GoHome but leaves
        // both in stock.
        EXPECT_EQ(PlayerPrefSave::GetTotalProduct(kEgg), k.after == StatusCustomer::GoHome && k.key == tb::Key::Q ? 0
                                                                                                                  : k.stock);
        // Whatever the customer decided, the counter closes at once and the HUD returns.
        EXPECT_FALSE(ui.IsShown());
        EXPECT_EQ(heard.mainUi, (std::vector<bool>{false, true}));
        EXPECT_EQ(c.objListMaterial->transform().localScale().x, 1.0f);
    }
}

TEST_F(CustomerTest, TheCounterFollowsTheLastCustomerAndClosesWhenTheyLeave) {
    Start(5, 9);
    // 1000 is the most a wish can ask for, so this stock covers any wish for these products.
    for (int id : {0, 1, 8, 9, 10}) SetStock(id, 1000);
    CustomerController& a = Waiting();
    CustomerController& b = Waiting();
    UICustomer& ui = Counter();
    a.OnTriggerEnter(Body());
    b.OnTriggerEnter(Body());
    world->Seconds(0.6);
    // The counter holds one customer at a time, and the last zone entered takes it over without
    // the first being left.
    EXPECT_EQ(ui.customer.Get(), &b);
    EXPECT_EQ(a.objListMaterial->transform().localScale().x, 1.0f);  // A's bubble is back
    ui.btnSell->onClick.Invoke();
    EXPECT_EQ(b.currentStatusCustomer, StatusCustomer::GoHome);
    // The sale reached only the customer on show; A, whose zone was entered earlier, is untouched.
    EXPECT_EQ(a.currentStatusCustomer, StatusCustomer::WaitOder);

    // Leaving A's zone closes whatever the counter shows.
    b.OnTriggerExit(Body());
    a.OnTriggerEnter(Body());
    world->Seconds(0.6);
    ASSERT_TRUE(ui.IsShown());
    a.OnTriggerExit(Body());
    EXPECT_FALSE(ui.IsShown());

    // A customer who runs out of patience while shown closes the counter, and
    // its buttons no longer act on it.
    a.OnTriggerEnter(Body());
    world->Seconds(0.6);
    ASSERT_TRUE(ui.IsShown());
    // A full patience on top of the time A has already waited. No sale to A was ever attempted, so
    // the countdown is still running, and being shown at the counter does not stop it.
    world->Seconds(CustomerController::kPatiencePerLine);
    EXPECT_EQ(a.currentStatusCustomer, StatusCustomer::GoHome);
    EXPECT_FALSE(ui.IsShown());
    // B's sale is already in this number, so the check is that it does not grow.
    const int served = PlayerPrefSave::AllCutsomers();
    ui.btnSell->onClick.Invoke();
    EXPECT_EQ(PlayerPrefSave::AllCutsomers(), served);
}

}  // namespace
