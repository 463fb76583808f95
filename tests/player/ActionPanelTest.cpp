// The action panel as facilities use it: buttons stacking up or shown
// alone, what they show, the order of action and hiding on a press, the Q
// and E key groups, the key hints, and the long-press repeater.
#include "PlayerWorld.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAutomation.h"
#include "player/AvatarPrefabs.h"
#include "player/DetectLongPress.h"
#include "player/UIAction.h"
#include "ui/CanvasHelper.h"

using Observer::EventDispatcher;
using Observer::EventID;
using A = AllActionPlayer;

namespace {

// Drives the action panel through messages: Show fills one in, Post sends it through the event
// dispatcher, and the panel's visible buttons, labels and callbacks are then checked. Presses
// reach the buttons through simulated clicks or the Q and E keys, and callbacks write to the
// test's local variables, which reveals what ran and whether the panel was up at the time. Both
// fixtures build their scene inside a PlayerWorld and let two frames pass before the test body.
// The second one holds a pointer on a repeating button for set times and counts the runs.
MessageUIAction Show(A action, bool alone, std::function<void()> fn = {}, int count = 0, std::string icon = "",
                     int idProduct = 0) {
    MessageUIAction m;
    m.isShow = true;
    m.isShowOne = alone;
    m.actionPlayer = action;
    m.action = std::move(fn);
    m.count = count;
    m.icon = std::move(icon);
    m.idProduct = idProduct;
    return m;
}

struct ActionPanelTest : ::testing::Test {
    std::unique_ptr<test::PlayerWorld> world;
    tb::Handle<UIAction> panel;

    void SetUp() override { Make(); }
    // A game on a computer or (pc false) on a phone: the world's canvas has no
    // scaler to measure it, so the flag is set as the scene is built.
    void Make(bool pc = true) {
        // The old world goes first: assigning straight away would build the new one while the old
        // was still alive, both using the one event dispatcher. Pointers taken from the old world
        // are invalid afterwards.
        world.reset();
        world = std::make_unique<test::PlayerWorld>([this, pc](tb::Scene& s) {
            CanvasHelper::SetIsPC(pc);
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<tb::Canvas>().SetMatchWidthOrHeight(0.5f);
            panel = &BuildActionPanel(canvas);
        });
        world->Frames(2);
    }
    UIAction& P() { return *panel; }
    void Post(const MessageUIAction& m) { EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(m); }
    std::string Label(A action, int child) {
        // The child index depends on the button: AnimalEat has its text at 1, Water and the gem
        // buttons at 2. That child must hold a Text, since the result is used unchecked.
        return P().ButtonOf(action)->gameObject().GetChild(child)->GetComponent<tb::Text>()->text;
    }
    // A finger on the button, through the pointer routing.
    void Press(A action) {
        const tb::UiClickResult r = tb::ClickElement(*world->ui, tb::UiPath(P().ButtonOf(action)->gameObject()));
        // A failed ASSERT leaves only this helper, so the calling test carries on after a click
        // that did not land.
        ASSERT_TRUE(r.ok) << r.error;
    }
};

TEST_F(ActionPanelTest, ButtonsPostedTogetherStackAndOneShownAloneReplacesThem) {
    EXPECT_FALSE(P().IsVisible());
    Post(Show(A::Water, false, {}, 3));
    Post(Show(A::HarvestAds, false));
    EXPECT_TRUE(P().IsVisible());
    EXPECT_EQ(P().VisibleActions(), (std::vector<A>{A::Water, A::HarvestAds}));
    EXPECT_EQ(Label(A::Water, 2), "3");

    Post(Show(A::Seed, true, {}, 0, "wheat"));
    EXPECT_EQ(P().VisibleActions(), std::vector<A>{A::Seed});
    EXPECT_EQ(P().ButtonOf(A::Seed)->gameObject().GetChild(0)->GetComponent<tb::Image>()->sprite, "wheat");

    // A message left at its defaults is the hide request. It switches the buttons off as well as
    // the panel, whereas a press hides the panel and leaves them active.
    MessageUIAction hide;
    Post(hide);
    EXPECT_FALSE(P().IsVisible());
    EXPECT_TRUE(P().VisibleActions().empty());
    EXPECT_FALSE(P().ButtonOf(A::Seed)->gameObject().activeSelf());
}

TEST_F(ActionPanelTest, MessagesFillTheirButtonsFromTheMessageAndTheStock) {
    // Two of product 5 in stock against the three asked for gives the label 2/3: stock first, then
    // need.
    PlayerPrefSave::ChangeTotalProduct(5, 2);
    Post(Show(A::AnimalEat, true, {}, 3, "corn", 5));
    EXPECT_EQ(Label(A::AnimalEat, 1), "2/3");
    EXPECT_EQ(P().ButtonOf(A::AnimalEat)->gameObject().GetChild(0)->GetComponent<tb::Image>()->sprite, "corn");
    Post(Show(A::ReduceTimeAnimalGem, false, {}, 12, "egg"));
    EXPECT_EQ(Label(A::ReduceTimeAnimalGem, 2), "12");
    Post(Show(A::ReduceTimeFruitGem, true, {}, 40));
    EXPECT_EQ(Label(A::ReduceTimeFruitGem, 2), "40");
}

TEST_F(ActionPanelTest, AnUpdatedButtonRunsOnlyItsNewestAction) {
    int first = 0, second = 0;
    Post(Show(A::Harvest, true, [&] { ++first; }));
    // The second message for the same button replaces its callback; were it added to the first,
    // both counters would rise on the press.
    Post(Show(A::Harvest, true, [&] { ++second; }));
    Press(A::Harvest);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(P().IsVisible());
}

TEST_F(ActionPanelTest, EachRowRunsItsActionBeforeOrAfterHidingThePanel) {
    // The action shows another button at once, as a pen's feeding does.
    struct Case {
        A action;
        // True when the panel hides before the action runs. Only AnimalEat and ReduceTimeFruitGem
        // do so, which means ReduceTimeAnimalGem differs from its fruit counterpart.
        bool hidesFirst;
    } cases[] = {{A::Seed, false},          {A::Water, false},         {A::Harvest, false},
                 {A::HarvestAds, false},    {A::AnimalEat, true},      {A::AnimalHarvest, false},
                 {A::ReduceTimeAnimalGem, false}, {A::ReduceTimeAnimalAds, false}, {A::HarvestTree, false},
                 {A::ReduceTimeFruitGem, true}, {A::ReduceTimeFruitAds, false}};
    for (const Case& c : cases) {
        bool visibleDuringAction = false;
        // The follow-up button must differ from the pressed one, so HarvestTree, used for the
        // other rows, gives way to Seed in its own row.
        const A next = c.action == A::HarvestTree ? A::Seed : A::HarvestTree;
        Post(Show(c.action, true, [&] {
            visibleDuringAction = P().IsVisible();
            Post(Show(next, false));
        }));
        world->Frames(1);
        Press(c.action);
        const std::string name(EnumName(c.action, kAllActionPlayerNames));
        // Action first: the panel is up while it runs, then the hide also takes down what it
        // showed. Hide first: the panel is down while it runs, and the button it posts brings the
        // panel back.
        EXPECT_EQ(visibleDuringAction, !c.hidesFirst) << name;
        EXPECT_EQ(P().IsVisible(), c.hidesFirst) << name << ": what the action showed stays up only when hidden first";
        Post(MessageUIAction{});
    }
}

TEST_F(ActionPanelTest, QAndEPressTheFirstActiveButtonOfTheirGroups) {
    int water = 0, ads = 0;
    Post(Show(A::Water, false, [&] { ++water; }, 3));
    Post(Show(A::HarvestAds, false, [&] { ++ads; }));
    world->PressKey(tb::Key::E);
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(water, 0);
    EXPECT_FALSE(P().IsVisible());

    // The panel hidden: keys do nothing (the buttons themselves stay active).
    world->PressKey(tb::Key::Q);
    EXPECT_EQ(water, 0);

    Post(Show(A::Water, false, [&] { ++water; }, 3));
    world->PressKey(tb::Key::Q);
    EXPECT_EQ(water, 1);

    // Only a video button up: Q has no active button, nothing happens.
    Post(Show(A::HarvestAds, true, [&] { ++ads; }));
    world->PressKey(tb::Key::Q);
    EXPECT_EQ(water, 1);
    EXPECT_EQ(ads, 1);
    EXPECT_TRUE(P().IsVisible());
}

// A key presses only what a finger could reach: nothing under a popup.
TEST_F(ActionPanelTest, KeysDoNotPressButtonsUnderAPopup) {
    int water = 0;
    Post(Show(A::Water, false, [&] { ++water; }, 3));
    tb::GameObject& canvas = *P().gameObject().parent();
    tb::GameObject& cover = tb::CreateUiObject(canvas, "Popup");  // drawn last: on top
    tb::RectTransform& rect = tb::RectOf(cover);
    // Anchors at the corners with no extra size make the cover as large as the canvas, and the
    // image gives the pointer something to hit.
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    cover.AddComponent<tb::Image>();
    world->Frames(1);
    world->PressKey(tb::Key::Q);
    EXPECT_EQ(water, 0);
    EXPECT_TRUE(P().IsVisible());

    // The water button has not been pressed yet, so its message still stands and needs no second
    // post once the cover is off.
    cover.SetActive(false);
    world->Frames(1);
    world->PressKey(tb::Key::Q);
    EXPECT_EQ(water, 1);
}

TEST_F(ActionPanelTest, KeyHintsShowOnlyOnAComputerAndNameTheirGroup) {
    for (const auto& b : P().qButton) EXPECT_EQ(b->gameObject().Find("Key/Text")->GetComponent<tb::Text>()->text, "Q");
    for (const auto& b : P().eButton) EXPECT_EQ(b->gameObject().Find("Key/Text")->GetComponent<tb::Text>()->text, "E");
    // Together with the text checks, this catches a button left out of both groups.
    EXPECT_EQ(P().qButton.size() + P().eButton.size(), size_t(UIAction::kButtonCount));
    EXPECT_TRUE(P().ButtonOf(A::Seed)->gameObject().Find("Key")->activeSelf());

    Make(false);
    for (const auto& b : P().listBtnAction) EXPECT_FALSE(b->gameObject().Find("Key")->activeSelf());
}

// A button with a long-press repeater in the middle of the screen.
struct LongPressTest : ::testing::Test {
    std::unique_ptr<test::PlayerWorld> world;
    tb::Handle<DetectLongPress> repeat;
    int runs = 0;

    void SetUp() override {
        world = std::make_unique<test::PlayerWorld>([this](tb::Scene& s) {
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<tb::Canvas>();
            auto& button = tb::CreateUiObject(canvas, "BtnPlus");
            tb::RectOf(button).SetSizeDelta({200, 200});
            button.AddComponent<tb::Image>();
            button.AddComponent<tb::Button>();
            auto& lp = button.AddComponent<DetectLongPress>();
            lp.onPressedOverSeconds.push_back([this] { ++runs; });
            repeat = &lp;
        });
        world->Frames(2);
    }
    // Holds the finger on the button for `seconds`, then lifts it (or drags it off).
    void HoldFor(double seconds, bool dragOff = false) {
        const glm::vec2 centre(270, 480);
        world->Frames(1, [&] { world->input.InjectPointerDown(centre); });
        // The press has already used one frame, so 1/60 s is taken off; the finger then leaves in
        // the frame after the full time has passed.
        world->Seconds(seconds - 1.0 / 60.0);
        world->Frames(1, [&] {
            if (dragOff) {
                world->input.InjectPointerMove({20, 20});
            } else {
                world->input.InjectPointerUp(centre);
            }
        });
    }
};

TEST_F(LongPressTest, RunsOnceOnPressThenRepeatsAfterASecondUntilLetGo) {
    struct Case {
        double seconds;
        bool dragOff;
        // The counts fit one run on the press, then one every 0.1 s from 1.0 s on: 1.35 s gives 1
        // + 4 (at 1.0, 1.1, 1.2 and 1.3) = 5, and 2.02 s gives 1 + 11 = 12.
        int runs;
    } cases[] = {{0.3, false, 1}, {0.99, false, 1}, {1.35, false, 5}, {1.35, true, 5}, {2.02, false, 12}};
    for (const Case& c : cases) {
        runs = 0;
        HoldFor(c.seconds, c.dragOff);
        EXPECT_EQ(runs, c.runs) << "held " << c.seconds << " s";
        world->Seconds(1.0);
        EXPECT_EQ(runs, c.runs) << "nothing more after letting go";
        // The dragged finger is still down here; lifting it lets the next case begin with a fresh
        // press.
        if (c.dragOff) world->Frames(1, [&] { world->input.InjectPointerUp({20, 20}); });
    }
}

}  // namespace
