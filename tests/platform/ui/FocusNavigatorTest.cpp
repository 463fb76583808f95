// Key and controller focus: which buttons it may land on, how it moves by
// direction, how it recovers when its button goes away, the repeat of a
// held direction and the ring drawn around the focused button.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDrawList.h"

namespace {

using tb::FocusDirection;

// A panel of buttons laid out like a small popup (centres in screen
// pixels, y down):
//
//                      [X]     (500, 160) a close button on the corner
//   [A]   [B]   [C]            y 300, x 120 / 270 / 420
//   [D]                        (120, 450)
//               [E]            (420, 470)
//         [Ok]                 (270, 600)
struct FocusTest : uitest::UiFixture {
    tb::GameObject* panel = nullptr;
    std::map<std::string, tb::Button*> b;
    int clicks = 0;

    FocusTest() {
        panel = &Node(*root, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        panel->AddComponent<tb::CanvasGroup>();
        Add("A", 120, 300);
        Add("B", 270, 300);
        Add("C", 420, 300);
        Add("D", 120, 450);
        Add("E", 420, 470);
        Add("Ok", 270, 600);
        Add("X", 500, 160);  // a close button over the top-right corner
        ui->focus().SetScope(panel);
    }
    // A 100 x 80 button centred at screen (x, y).
    tb::Button& Add(const std::string& name, float x, float y) {
        tb::GameObject& g = Node(*panel, name, {0, 1}, {0, 1}, {0.5f, 0.5f}, {x, -y}, {100, 80});
        g.AddComponent<tb::Image>().cornerRadius = 20;
        auto& button = g.AddComponent<tb::Button>();
        button.onClick.Add([this] { ++clicks; });
        b[name] = &button;
        return button;
    }
    std::string Focused() {
        const tb::Button* f = ui->focus().focused();
        return f ? f->gameObject().name() : "";
    }
    void FocusOn(const std::string& name) { ASSERT_TRUE(ui->focus().Focus(b[name])) << name; }
};

TEST_F(FocusTest, MovesToTheNearestButtonInEachDirection) {
    struct Case {
        const char* from;
        FocusDirection dir;
        const char* to;  // "" : nothing that way, the focus stays
    } cases[] = {
        {"A", FocusDirection::Right, "B"},
        {"B", FocusDirection::Right, "C"},
        {"C", FocusDirection::Right, ""},
        {"C", FocusDirection::Left, "B"},
        {"A", FocusDirection::Left, ""},
        {"A", FocusDirection::Down, "D"},
        {"D", FocusDirection::Up, "A"},
        {"B", FocusDirection::Down, "Ok"},
        {"Ok", FocusDirection::Up, "B"},
        // From D the row goes on to E before anything lower or diagonal.
        {"D", FocusDirection::Right, "E"},
        {"E", FocusDirection::Down, "Ok"},
        {"A", FocusDirection::Up, ""},
        {"Ok", FocusDirection::Down, ""},
        // The corner's close button is up from the row's end, not right of it.
        {"C", FocusDirection::Up, "X"},
    };
    for (const Case& c : cases) {
        FocusOn(c.from);
        const bool moved = ui->focus().Move(c.dir);
        EXPECT_EQ(moved, *c.to != '\0') << c.from << " " << int(c.dir);
        EXPECT_EQ(Focused(), *c.to ? c.to : c.from) << c.from << " " << int(c.dir);
    }
}

TEST_F(FocusTest, NeverLandsOnAHiddenDisabledOrCoveredButton) {
    b["B"]->interactable = false;           // disabled
    b["C"]->gameObject().SetActive(false);  // hidden
    Node(*root, "Cover", {0, 1}, {0, 1}, {0.5f, 0.5f}, {120, -450}, {140, 120})
        .AddComponent<tb::Image>();  // drawn over D
    const auto targets = ui->focus().Targets();
    std::vector<std::string> names;
    for (const auto& t : targets) names.push_back(t.button->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "E", "Ok", "X"}));

    FocusOn("A");
    EXPECT_TRUE(ui->focus().Move(FocusDirection::Right));
    EXPECT_EQ(Focused(), "E") << "B and C are skipped, E is the only one to the right";
    EXPECT_FALSE(ui->focus().Focus(b["D"])) << "covered";

    // A panel group that takes no input (a popup fading out) offers nothing.
    panel->GetComponent<tb::CanvasGroup>()->interactable = false;
    EXPECT_TRUE(ui->focus().Targets().empty());
}

TEST_F(FocusTest, StartsOnTheMarkedDefaultElseTheFirstInLayoutOrder) {
    EXPECT_EQ(ui->focus().FocusFirst(), b["A"]);
    b["Ok"]->focusDefault = true;
    EXPECT_EQ(ui->focus().FocusFirst(), b["Ok"]);
    // Moving with nothing focused only picks the start.
    ui->focus().Clear();
    EXPECT_TRUE(ui->focus().Move(FocusDirection::Up));
    EXPECT_EQ(Focused(), "Ok");
}

TEST_F(FocusTest, AVanishedButtonHandsTheFocusToTheNearestOne) {
    FocusOn("C");
    b["C"]->gameObject().SetActive(false);
    ui->focus().Validate();
    EXPECT_EQ(Focused(), "B");
    b["B"]->interactable = false;
    ui->focus().Validate();
    EXPECT_EQ(Focused(), "A") << "nearest to where B was is A (150 px), not Ok (300 px)";
    engine->scenes().Destroy(b["A"]->gameObject());
    Idle();
    ui->focus().Validate();
    EXPECT_EQ(Focused(), "D");
    // With nothing left the focus is dropped, and comes back when a button does.
    for (const char* n : {"D", "E", "Ok", "X"}) b[n]->gameObject().SetActive(false);
    ui->focus().Validate();
    EXPECT_EQ(ui->focus().focused(), nullptr);
    b["Ok"]->gameObject().SetActive(true);
    ui->focus().Validate();
    EXPECT_EQ(Focused(), "Ok");
}

TEST_F(FocusTest, PressClicksThroughTheButtonAndHonoursDisabled) {
    FocusOn("Ok");
    EXPECT_TRUE(ui->focus().Press());
    EXPECT_EQ(clicks, 1);
    b["Ok"]->interactable = false;
    ui->focus().Press();
    EXPECT_EQ(clicks, 1) << "a disabled button hears nothing";
    ui->focus().SetScope(nullptr);
    EXPECT_FALSE(ui->focus().Press());
}

TEST(FocusRepeatTest, StepsAtOnceThenAfterTheDelayThenAtTheInterval) {
    tb::FocusRepeat r;  // 0.35 s, then every 0.15 s
    const float dt = 1.0f / 60.0f;
    std::vector<int> stepFrames;
    for (int frame = 0; frame < 60; ++frame)
        if (r.Step(FocusDirection::Down, dt) != FocusDirection::None) stepFrames.push_back(frame);
    // Frame 0, then 0.35 s (21 frames) later, then every 9 frames.
    EXPECT_EQ(stepFrames, (std::vector<int>{0, 21, 30, 39, 48, 57}));

    // Letting go and pressing again, or turning, steps at once.
    EXPECT_EQ(r.Step(FocusDirection::None, dt), FocusDirection::None);
    EXPECT_EQ(r.Step(FocusDirection::Down, dt), FocusDirection::Down);
    EXPECT_EQ(r.Step(FocusDirection::Left, dt), FocusDirection::Left);
    EXPECT_EQ(r.Step(FocusDirection::Left, dt), FocusDirection::None);
    // One long frame (a hitch) gives one step, not a burst.
    EXPECT_EQ(r.Step(FocusDirection::Left, 2.0f), FocusDirection::Left);
    EXPECT_EQ(r.Step(FocusDirection::Left, dt), FocusDirection::None);
}

TEST_F(FocusTest, TheRingFramesTheButtonShowsOnlyWhenAskedAndFollowsItsSquash) {
    FocusOn("B");
    tb::UiDrawList list;
    ui->BuildDrawList(list);
    const size_t base = list.items.size();
    ui->focus().ringVisible = true;
    ui->BuildDrawList(list);
    ASSERT_EQ(list.items.size(), base + 2) << "a dark rim and a gold band, over everything";
    const tb::UiDrawItem& band = list.items.back();
    EXPECT_EQ(band.borderColor, tb::FocusNavigator::kRingColor);
    EXPECT_EQ(band.color.a, 0.0f) << "the button shows through";
    EXPECT_FLOAT_EQ(band.borderWidth, tb::FocusNavigator::kRingWidth);
    // The band lies just outside the 100 x 80 button at (220, 260).
    EXPECT_LT(band.rect.x, 220.0f - tb::FocusNavigator::kRingWidth + 0.01f);
    EXPECT_GT(band.rect.x, 220.0f - 12.0f);
    EXPECT_GT(band.cornerRadius, 20.0f);
    const float wide = band.rect.w;

    b["B"]->gameObject().transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    ui->BuildDrawList(list);
    EXPECT_NEAR(list.items.back().rect.w, wide * 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(list.items.back().borderWidth, tb::FocusNavigator::kRingWidth * 0.5f);

    // On a small screen (canvas scale 0.5) the unsquashed band keeps its minimum.
    b["B"]->gameObject().transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    canvas->SetReferenceResolution(tb::Canvas::kDefaultReference);
    ui->BuildDrawList(list);
    EXPECT_FLOAT_EQ(list.items.back().borderWidth, tb::FocusNavigator::kMinRingPixels);
}

}  // namespace
