// Hit-testing and pointer routing: top-most target, panel groups, clip
// rectangles, press sequences on buttons, what the world may still use,
// and the on-screen joystick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/JoystickView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawList.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Steps the engine with injected pointer input and checks what lies under a point, which events
// reach the handlers and whether the interface claims the press. Most tests begin with Scene(),
// which fills back and front; both are null until then. MakeButton() wires a button's events to
// the shared log, so comparing the log checks their order as well as their number. HitAt() asks
// for the top-most node directly, without a press. Nodes made later under the same parent lie on
// top.
struct PointerTest : uitest::UiFixture {
    tb::GameObject* back = nullptr;
    tb::GameObject* front = nullptr;
    // Written in call order by the handlers from MakeButton and, through a pointer, by
    // PressRecorder.
    std::vector<std::string> log;

    // A full-screen background and a 200 x 100 button in the middle
    // (x 170..370, y 430..530).
    void Scene() {
        back = &Node(*root, "Back", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        back->AddComponent<tb::Image>();
        // Made after Back, so it is drawn over it and hit first.
        front = &Node(*root, "Front", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
        front->AddComponent<tb::Image>();
    }
    tb::Button& MakeButton(tb::GameObject& g) {
        auto& b = g.AddComponent<tb::Button>();
        // The handlers capture the fixture and not the button, so with several buttons the log
        // would not tell which one spoke.
        b.onPointerDown.Add([this] { log.push_back("down"); });
        b.onPointerUp.Add([this] { log.push_back("up"); });
        b.onPointerExit.Add([this] { log.push_back("exit"); });
        b.onClick.Add([this] { log.push_back("click"); });
        return b;
    }
    std::string HitAt(glm::vec2 p) {
        // Brings rectangles up to date, so a change made just before the call counts without a
        // frame in between.
        ui->UpdateLayout();
        const tb::UiRaycastHit hit = ui->Raycast(p);
        // "none" stands for no hit at all, which differs from hitting the full-screen "Back".
        return hit ? hit.object->name() : "none";
    }
};

constexpr glm::vec2 kInside{270, 480};
// Over Back alone, well clear of the button.
constexpr glm::vec2 kOutside{60, 60};

TEST_F(PointerTest, HitTestingPicksTheTopMostTarget) {
    struct Case {
        const char* what;
        // Runs after Scene(). The lambdas capture nothing and reach the nodes through the fixture
        // passed in.
        std::function<void(PointerTest&)> setup;
        glm::vec2 point;
        const char* expect;
    };
    // Drawing and hit-testing are separate matters: a group with alpha 0 still takes the hit,
    // while blocksRaycasts = false lets it through. A group on the root covers Back as well as
    // Front, which is why that case expects "none".
    const std::vector<Case> cases{
        {"later sibling is on top", [](PointerTest&) {}, kInside, "Front"},
        {"outside the front", [](PointerTest&) {}, kOutside, "Back"},
        {"not a raycast target", [](PointerTest& t) { t.front->GetComponent<tb::Image>()->raycastTarget = false; },
         kInside, "Back"},
        {"disabled graphic", [](PointerTest& t) { t.front->GetComponent<tb::Image>()->SetEnabled(false); }, kInside,
         "Back"},
        {"group lets rays through",
         [](PointerTest& t) { t.front->AddComponent<tb::CanvasGroup>().blocksRaycasts = false; }, kInside, "Back"},
        {"transparent group still blocks",
         [](PointerTest& t) { t.front->AddComponent<tb::CanvasGroup>().alpha = 0.0f; }, kInside, "Front"},
        {"parent group lets rays through",
         [](PointerTest& t) { t.root->AddComponent<tb::CanvasGroup>().blocksRaycasts = false; }, kInside, "none"},
        {"ignoring parent groups",
         [](PointerTest& t) {
             t.root->AddComponent<tb::CanvasGroup>().blocksRaycasts = false;
             // Cuts Front off from the root's setting, so it is hit again although Back would not
             // be.
             t.front->AddComponent<tb::CanvasGroup>().ignoreParentGroups = true;
         },
         kInside, "Front"},
        {"scaled to nothing", [](PointerTest& t) { t.front->transform().SetLocalScale({0, 0, 1}); }, kInside, "Back"},
        {"inactive", [](PointerTest& t) { t.front->SetActive(false); }, kInside, "Back"},
        {"label without raycast over the button",
         [](PointerTest& t) {
             // The label covers the whole button and, as its child, lies on top. Nothing here
             // turns its raycasts off, so a new Text must leave the hit to the image below.
             auto& label = t.Node(*t.front, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
             label.AddComponent<tb::Text>().text = "Go";
         },
         kInside, "Front"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene();
        c.setup(*this);
        EXPECT_EQ(HitAt(c.point), c.expect);
        engine->scenes().Destroy(*back);
        engine->scenes().Destroy(*front);
        // The group was added to the root, which outlives the case; left there, it would change
        // the hits of the cases after it.
        if (auto* g = root->GetComponent<tb::CanvasGroup>()) engine->scenes().Destroy(*g);
        // Destruction takes effect at the end of a frame, so one runs before Scene() builds the
        // next pair.
        Idle();
    }
}

TEST_F(PointerTest, ClipRectanglesLimitHitsAndDrawing) {
    Scene();
    // A 100 x 100 masked window in the middle (x 220..320, y 430..530) with
    // a 300-wide strip inside it.
    auto& window = Node(*root, "Window", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
    // Cuts children to the window's own rectangle for both hits and drawing. The strip spans x
    // 120..420, but just 220..320 of it remains.
    window.AddComponent<tb::RectMask2D>();
    auto& strip = Node(window, "Strip", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 100});
    strip.AddComponent<tb::Image>();
    EXPECT_EQ(HitAt({270, 480}), "Strip");
    // x 200 lies inside the strip's full width and inside Front (170..370), but left of the
    // window.
    EXPECT_EQ(HitAt({200, 480}), "Front") << "strip is clipped away there";

    tb::UiDrawList list;
    ui->BuildDrawList(list);
    // Back, Front and Strip; the window has no graphic and so adds no item.
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[2].source, strip.GetComponent<tb::Image>());
    // clip is an index into list.clips, with -1 for unclipped, so it is checked before the cast to
    // an unsigned type.
    ASSERT_GE(list.items[2].clip, 0);
    uitest::ExpectRect(list.clips[size_t(list.items[2].clip)], {220, 430, 100, 100});
    EXPECT_EQ(list.items[0].clip, -1);
}

TEST_F(PointerTest, HigherSortingOrderCanvasIsHitFirst) {
    Scene();
    auto& overlay = scene->CreateObject("Overlay");
    auto& top = overlay.AddComponent<tb::Canvas>();
    // Equal to the screen size, so this canvas has scale 1.
    top.SetReferenceResolution({540, 960});
    auto& cover = Node(overlay, "Cover", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    cover.AddComponent<tb::Image>();
    top.SetSortingOrder(5);
    EXPECT_EQ(HitAt(kInside), "Cover");
    // Below the fixture's canvas now. The new order has to count at the next hit test, without
    // rebuilding anything.
    top.SetSortingOrder(-5);
    EXPECT_EQ(HitAt(kInside), "Front");
}

struct Step {
    enum Kind { Down, Move, Up, Tap } kind;
    // In screen coordinates, y downwards.
    glm::vec2 at;
};
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    // The complete log expected, so an extra event fails the case just as a missing one does.
    std::vector<std::string> events;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class ButtonSequence : public PointerTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ButtonSequence, DeliversDownUpClickExit) {
    Scene();
    MakeButton(*front);
    for (const Step& s : GetParam().steps) {
        switch (s.kind) {
            case Step::Down: PointerDown(s.at); break;
            case Step::Move: PointerMove(s.at); break;
            case Step::Up: PointerUp(s.at); break;
            case Step::Tap: Tap(s.at); break;
        }
    }
    EXPECT_EQ(log, GetParam().events);
}

// A click needs the press to begin on the button and the release to land on it; going out and back
// in between does not spoil it. Leaving sends exit, and the release is still reported as up,
// wherever it happens. A press that began elsewhere sends the button nothing, even when released
// over it. The offset move goes to (310, 500), still inside x 170..370, y 430..530.
INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonSequence,
    ::testing::Values(
        SequenceCase{"tap", {{Step::Tap, kInside}}, {"down", "up", "click"}},
        SequenceCase{"hold_and_release_inside",
                     {{Step::Down, kInside}, {Step::Move, kInside + glm::vec2(40, 20)}, {Step::Up, kInside}},
                     {"down", "up", "click"}},
        SequenceCase{"release_outside",
                     {{Step::Down, kInside}, {Step::Move, kOutside}, {Step::Up, kOutside}},
                     {"down", "exit", "up"}},
        SequenceCase{"leave_and_come_back",
                     {{Step::Down, kInside}, {Step::Move, kOutside}, {Step::Move, kInside}, {Step::Up, kInside}},
                     {"down", "exit", "up", "click"}},
        SequenceCase{"press_outside_release_inside",
                     {{Step::Down, kOutside}, {Step::Move, kInside}, {Step::Up, kInside}},
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, DisabledButtonsHearNothingButStillTakeThePointer) {
    Scene();
    auto& b = MakeButton(*front);
    b.interactable = false;
    Tap(kInside);
    EXPECT_THAT(log, IsEmpty());
    // The press must not fall through to the world just because the button ignores it.
    EXPECT_TRUE(ui->ConsumedPointerThisFrame());
    EXPECT_EQ(b.state(), tb::Button::State::Disabled);

    b.interactable = true;
    // The button's own flag is true again; a closed group further up is enough to disable it.
    root->AddComponent<tb::CanvasGroup>().interactable = false;
    Tap(kInside);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(b.state(), tb::Button::State::Disabled);
}

TEST_F(PointerTest, PressedLookTintsAndShrinksOnlyWhileHeldOver) {
    Scene();
    auto& b = MakeButton(*front);
    auto* img = front->GetComponent<tb::Image>();
    PointerDown(kInside);
    EXPECT_EQ(b.state(), tb::Button::State::Pressed);
    EXPECT_EQ(img->stateTint, b.pressedColor);
    tb::UiDrawList list;
    ui->BuildDrawList(list);
    // The size becomes 200 x 0.93 = 186 and 100 x 0.93 = 93, so each side moves in by half the
    // difference: 170 + 7 and 430 + 3.5. Front is drawn last, so it is the last item.
    uitest::ExpectRect(list.items.back().rect, {177, 433.5f, 186, 93});  // 0.93 about the centre
    // This point lies inside the full rectangle but outside the drawn one. If hits followed the
    // drawing, a press near the edge would leave the button as soon as it shrank.
    EXPECT_EQ(HitAt({172, 432}), "Front") << "the hit area does not shrink";

    PointerMove(kOutside);
    EXPECT_EQ(b.state(), tb::Button::State::Normal);
    // Being held and looking pressed are separate: the press belongs to this button until release,
    // although the pointer has left it.
    EXPECT_TRUE(b.isHeld());
    PointerUp(kOutside);
    EXPECT_FALSE(b.isHeld());
    EXPECT_EQ(img->stateTint, b.normalColor);
}

TEST_F(PointerTest, DisabledLookFollowsEveryChangeAboveTheButton) {
    // The look is written only when something it depends on changes; each
    // change below must still show by the next frame. "Front" is the
    // button; "Mid" (between it and the root) starts with a group that is
    // interactable.
    struct Case {
        const char* what;
        // Makes one change after the button has settled in its normal look.
        std::function<void(PointerTest&, tb::Button&, tb::CanvasGroup& mid)> change;
        // Whether the button should look disabled after the change.
        bool disabled;
    };
    const Case cases[] = {
        {"nothing", [](PointerTest&, tb::Button&, tb::CanvasGroup&) {}, false},
        {"the group's flag", [](PointerTest&, tb::Button&, tb::CanvasGroup& mid) { mid.interactable = false; }, true},
        {"a new group on the root",
         [](PointerTest& t, tb::Button&, tb::CanvasGroup&) {
             t.root->AddComponent<tb::CanvasGroup>().interactable = false;
         },
         true},
        {"a new group on the root, ignored below",
         [](PointerTest& t, tb::Button&, tb::CanvasGroup& mid) {
             t.root->AddComponent<tb::CanvasGroup>().interactable = false;
             // The walk up from the button stops at Mid, so the closed group on the root no longer
             // reaches it.
             mid.ignoreParentGroups = true;
         },
         false},
        {"moved under a closed group",
         [](PointerTest& t, tb::Button&, tb::CanvasGroup&) {
             auto& closed = t.Node(*t.root, "Closed", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
             closed.AddComponent<tb::CanvasGroup>().interactable = false;
             t.Idle();  // no group is made or lost by the move itself
             // Front leaves Mid for Closed, so the change of parent alone has to refresh the look.
             t.front->SetParent(&closed);
         },
         true},
        {"the button's own flag", [](PointerTest&, tb::Button& b, tb::CanvasGroup&) { b.interactable = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& mid = Node(*root, "Mid", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        auto& midGroup = mid.AddComponent<tb::CanvasGroup>();
        front = &Node(mid, "Front", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
        auto* img = &front->AddComponent<tb::Image>();
        auto& b = front->AddComponent<tb::Button>();
        Idle();
        // Confirms the starting look, so a disabled tint seen later must come from the change.
        ASSERT_EQ(img->stateTint, b.normalColor);
        c.change(*this, b, midGroup);
        Idle();
        EXPECT_EQ(img->stateTint, c.disabled ? b.disabledColor : b.normalColor);

        // And back: the closing group switched off or destroyed, the flag
        // restored, a new disabled colour taken up at once.
        b.disabledColor = glm::vec4(0.5f, 0.0f, 0.0f, 1.0f);
        Idle();
        // A new disabled colour must reach a button that is already disabled, though its state
        // stays the same, and must leave an enabled one alone.
        EXPECT_EQ(img->stateTint, c.disabled ? b.disabledColor : b.normalColor);
        // Undoes the possible causes together, whichever one this case used; resetting a flag that
        // was not changed does no harm.
        b.interactable = true;
        midGroup.interactable = true;
        if (auto* g = root->GetComponent<tb::CanvasGroup>()) engine->scenes().Destroy(*g);
        // True in the case that moved the button: its parent is then Closed, whose group is
        // switched off here rather than destroyed.
        if (front->parent() != &mid) front->parent()->GetComponent<tb::CanvasGroup>()->SetEnabled(false);
        Idle(2);  // a destroyed group goes at the end of the frame
        EXPECT_EQ(img->stateTint, b.normalColor);
        engine->scenes().Destroy(mid);
        // After the move Front is no longer below Mid, so Closed is destroyed and takes Front with
        // it. Front can still be read here because Mid and its children last until the end of the
        // frame.
        if (front->parent() != &mid) engine->scenes().Destroy(*front->parent());
        Idle();
    }
}

TEST_F(PointerTest, ACopiedButtonLooksAfterItsOwnGraphic) {
    // Under a group of its own, the copy is disabled and the original not:
    // each tint lands on its own object's image.
    Scene();
    MakeButton(*front);
    Idle();
    auto& closed = Node(*root, "Closed", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    closed.AddComponent<tb::CanvasGroup>().interactable = false;
    Idle();
    // If the copy kept its link to the original's image, the disabled tint would land there and
    // the copy's own image would stay normal.
    tb::GameObject& copy = engine->scenes().Instantiate(*front, &closed);
    Idle();
    const auto& b = *front->GetComponent<tb::Button>();
    EXPECT_EQ(front->GetComponent<tb::Image>()->stateTint, b.normalColor);
    EXPECT_EQ(copy.GetComponent<tb::Image>()->stateTint, b.disabledColor);
}

TEST_F(PointerTest, HandlerListsRunInOrderAndRemoveById) {
    Scene();
    auto& b = front->AddComponent<tb::Button>();
    std::vector<int> calls;
    b.onClick.Add([&] { calls.push_back(1); });
    // Add returns an id, which is the handle for removing a lambda later, since lambdas can't be
    // compared.
    const int second = b.onClick.Add([&] { calls.push_back(2); });
    b.onClick.Add([&] {
        calls.push_back(3);
        // This adds to the list while it is being run, so the list has to cope with growing under
        // its own loop.
        b.onClick.Add([&] { calls.push_back(4); });  // runs from the next press on
    });
    Tap(kInside);
    EXPECT_THAT(calls, ElementsAre(1, 2, 3));
    EXPECT_TRUE(b.onClick.Remove(second));
    // The id is used up by the first removal; a second attempt reports false and removes nothing.
    EXPECT_FALSE(b.onClick.Remove(second));
    calls.clear();
    Tap(kInside);
    // Handler 3 adds another 4 during this tap as well, but that one waits for the next press, so
    // a single 4 is logged.
    EXPECT_THAT(calls, ElementsAre(1, 3, 4));
}

// A second handler beside a button (a long-press detector, say).
class PressRecorder : public tb::Component, public tb::IPointerHandler {
    TB_COMPONENT(PressRecorder)
public:
    // Not owned. It must be set before the first press, because the handlers use it unchecked.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(const tb::PointerEventData&) override { log->push_back("rec-down"); }
    void OnPointerUp(const tb::PointerEventData&) override { log->push_back("rec-up"); }
    void OnPointerExit(const tb::PointerEventData&) override { log->push_back("rec-exit"); }
};

TEST_F(PointerTest, EveryHandlerOnThePressedObjectHearsThePress) {
    Scene();
    MakeButton(*front);
    front->AddComponent<PressRecorder>().log = &log;
    PointerDown(kInside);
    PointerMove(kOutside);
    PointerUp(kOutside);
    // Each event reaches both handlers, in the order the components were added, before the next
    // event follows. There is no click because the release is outside.
    EXPECT_THAT(log, ElementsAre("down", "rec-down", "exit", "rec-exit", "up", "rec-up"));
}

TEST_F(PointerTest, WorldInputSeesWhatTheInterfaceTook) {
    Scene();
    // With Back out of the way, kOutside lies over no interface at all.
    back->GetComponent<tb::Image>()->raycastTarget = false;  // the world shows through
    MakeButton(*front);
    PointerDown(kInside);
    EXPECT_TRUE(ui->PointerOverUI());
    EXPECT_TRUE(ui->ConsumedPointerThisFrame());
    PointerMove(kOutside);
    // PointerOverUI looks at where the pointer is now, while ConsumedPointerThisFrame remembers
    // where the press began. World code needs the second one, or a drag off a button would start
    // to steer the world.
    EXPECT_FALSE(ui->PointerOverUI());
    EXPECT_TRUE(ui->ConsumedPointerThisFrame()) << "the held press began on the UI";
    PointerUp(kOutside);
    // The release frame is over after this, so the claim on the pointer has to be gone.
    Idle();
    EXPECT_FALSE(ui->ConsumedPointerThisFrame());

    PointerDown(kOutside);
    EXPECT_FALSE(ui->PointerOverUI());
    EXPECT_FALSE(ui->ConsumedPointerThisFrame());
    PointerUp(kOutside);
}

TEST_F(PointerTest, JoystickStartsOnlyWhereTheInterfaceDidNotTakeThePress) {
    // A button low on the screen (x 170..370, y 780..880).
    auto& stick = Node(*root, "Stick", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    auto& view = stick.AddComponent<tb::JoystickView>();
    // Anchored at the bottom centre with a bottom pivot, 80 up: the lower edge is at 960 - 80 =
    // 880.
    auto& btn = Node(*root, "Btn", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 80}, {200, 100});
    btn.AddComponent<tb::Image>();
    MakeButton(btn);

    PointerDown({270, 830});
    // The stick covers the whole screen, yet a press that the button takes must not start it.
    EXPECT_FALSE(view.IsActive());
    PointerUp({270, 830});
    EXPECT_THAT(log, ElementsAre("down", "up", "click"));

    // Lower part, away from the button: the base appears under the finger.
    const float radius = 0.12f * 540.0f;
    PointerDown({100, 700});
    EXPECT_TRUE(view.IsActive());
    // One full radius to the right of the press point gives a direction of length 1.
    PointerMove({100 + radius, 700});
    EXPECT_NEAR(view.Direction().x, 1.0f, 1e-3f);
    EXPECT_NEAR(view.Direction().y, 0.0f, 1e-3f);
    tb::UiDrawList list;
    ui->BuildDrawList(list);
    const auto base = std::find_if(list.items.begin(), list.items.end(), [&](const tb::UiDrawItem& i) {
        return i.source == stick.Find("Base")->GetComponent<tb::Image>();
    });
    ASSERT_NE(base, list.items.end());
    // Centred on the press point, not on the finger's present place: x from 35.2, y from 635.2,
    // with sides of 129.6.
    uitest::ExpectRect(base->rect, {100 - radius, 700 - radius, 2 * radius, 2 * radius}, 0.05f);

    PointerUp({100 + radius, 700});
    EXPECT_FALSE(view.IsActive());
    EXPECT_EQ(view.Direction(), glm::vec2(0.0f));
    // Emptied so that the count below covers the second build alone.
    list.Clear();
    ui->BuildDrawList(list);
    // The base that was drawn during the press has to disappear again.
    EXPECT_EQ(list.items.size(), 1u) << "only the button is drawn once the stick is released";
}

}  // namespace

namespace {

// Frames with no press route nothing; the frame a press lands in routes it
// at once, and hover is still answered when asked.
TEST_F(PointerTest, APressDuringAFrameIsRoutedAfterIdleFrames) {
    Scene();
    MakeButton(*front);
    // A move without a press: it must send no events, but it does set the position that hover is
    // judged by.
    StepWith([&] { input.InjectPointerMove(kInside); });
    Idle(3);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_FALSE(ui->ConsumedPointerThisFrame());
    EXPECT_TRUE(ui->PointerOverUI()) << "hovering over the button";

    // After frames in which nothing was routed, the press must be heard in its own frame and not
    // one later.
    PointerDown(kInside);
    EXPECT_THAT(log, ElementsAre("down"));
    EXPECT_TRUE(ui->ConsumedPointerThisFrame());
    PointerUp(kInside);
    EXPECT_THAT(log, ElementsAre("down", "up", "click"));

    // The button moves away under a still pointer: hover follows.
    tb::RectOf(*front).SetAnchoredPosition({0, 300});
    Idle();
    // Back fills the screen and would otherwise be under the pointer once the button has moved, so
    // PointerOverUI would stay true.
    back->GetComponent<tb::Image>()->raycastTarget = false;
    EXPECT_FALSE(ui->PointerOverUI());
}

}  // namespace
