// Scroll lists: dragging, inertia, elastic and clamped ends, normalised
// position, clipping, and presses on buttons inside the list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiDrawList.h"

using ::testing::ElementsAre;

namespace {

// Builds a scroll list in code, drives it with injected pointer frames and reads the content's
// anchored offset to see where it went. The constructor puts ten 100-high rows in a 300-high
// viewport, so the content is 1000 high and a settled Y() lies between 0 at the top and 700 at the
// bottom. The tests drag, tap or set the position, let idle frames pass where inertia or
// spring-back needs time, then check Y(), the press log or the draw list.
struct ScrollTest : uitest::UiFixture {
    tb::ScrollRect* scroll = nullptr;
    tb::RectTransform* content = nullptr;
    std::vector<tb::GameObject*> items;
    std::vector<std::string> log;

    // A 300 x 300 list (x 120..420, y 330..630) of ten 100-high rows.
    ScrollTest() {
        auto& list = Node(*root, "List", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 300});
        list.AddComponent<tb::Image>();
        scroll = &list.AddComponent<tb::ScrollRect>();
        auto& c = Node(list, "Content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
        auto& group = c.AddComponent<tb::VerticalLayoutGroup>();
        group.childControlWidth = true;
        group.childForceExpandHeight = false;
        // The fitter takes its height from the rows, 10 x 100 = 1000; without it the content keeps
        // the zero height given above and there is nothing to scroll.
        c.AddComponent<tb::ContentSizeFitter>().verticalFit = tb::ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i) {
            auto& row = Node(c, "Row" + std::to_string(i), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
            row.AddComponent<tb::Image>();
            items.push_back(&row);
        }
        auto& b = items[1]->AddComponent<tb::Button>();
        b.onPointerDown.Add([this] { log.push_back("down"); });
        b.onPointerExit.Add([this] { log.push_back("exit"); });
        b.onPointerUp.Add([this] { log.push_back("up"); });
        b.onClick.Add([this] { log.push_back("click"); });
        content = &tb::RectOf(c);
        scroll->content = content;
        Idle();
    }
    float Y() const { return content->anchoredPosition().y; }
    // Drags the finger vertically by `dy` screen pixels over `frames` frames.
    void Drag(glm::vec2 from, float dy, int frames, bool release = true) {
        PointerDown(from);
        // Each position is worked out from the start, not added up, so the last move lands on the
        // full dy: -200 over 20 frames is 10 pixels a frame.
        for (int i = 1; i <= frames; ++i) PointerMove(from + glm::vec2(0, dy * float(i) / float(frames)));
        if (release) PointerUp(from + glm::vec2(0, dy));
    }
};

TEST_F(ScrollTest, DragMovesTheContentWithTheFinger) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);
    Drag({270, 600}, -200, 20, false);
    EXPECT_NEAR(Y(), 200, 0.01) << "finger up 200 px: content up 200 canvas units";
    Idle(30);  // held still: no more movement, and the speed dies down
    PointerUp({270, 400});
    const float atRelease = Y();
    Idle(60);
    EXPECT_NEAR(Y(), atRelease, 1.0);
}

TEST_F(ScrollTest, FlickKeepsGlidingThenStops) {
    Drag({270, 600}, -150, 5);
    const float atRelease = Y();
    Idle(20);
    const float gliding = Y();
    EXPECT_GT(gliding, atRelease + 20);
    Idle(600);
    EXPECT_EQ(scroll->velocity(), glm::vec2(0.0f));
    EXPECT_LE(Y(), 700.01f) << "never past the end once settled";
}

TEST_F(ScrollTest, ElasticEndStretchesAndSpringsBack) {
    Drag({270, 400}, 150, 10, false);  // pulling down past the top
    EXPECT_LT(Y(), 0.0f);
    EXPECT_GT(Y(), -150.0f) << "over-stretch is damped";
    PointerUp({270, 550});
    Idle(60);
    EXPECT_NEAR(Y(), 0.0f, 0.5f);
}

TEST_F(ScrollTest, ClampedEndStopsAtTheEdge) {
    scroll->movementType = tb::ScrollRect::MovementType::Clamped;
    Drag({270, 400}, 150, 10, false);
    EXPECT_NEAR(Y(), 0.0f, 1e-3f);
    PointerUp({270, 550});
}

TEST_F(ScrollTest, NormalisedPositionScrollsToEitherEnd) {
    // Position 1 is the top and 0 the bottom, so the offset is (1 - n) x 700: 0 gives 700 and 0.5
    // gives 350.
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(Y(), 700, 0.01);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(Y(), 350, 0.01);
    Idle(5);
    EXPECT_NEAR(Y(), 350, 0.01) << "stays where it was put";
}

TEST_F(ScrollTest, ContentOutsideTheViewportIsClippedAndCulled) {
    ui->UpdateLayout();
    // Rows start at y 330, so row 2 spans 530..630 and row 3 spans 630..730; this point would hit
    // row 3 if the clip did not apply to raycasts too.
    EXPECT_EQ(ui->Raycast({270, 640}).object, nullptr) << "row 3 lies below the viewport";
    EXPECT_EQ(ui->Raycast({270, 620}).object, items[2]);
    tb::UiDrawList list;
    ui->BuildDrawList(list);
    // The list's own panel and the three visible rows; the rest are culled.
    ASSERT_EQ(list.items.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        // The clip index is signed, so it is checked before the cast below, where a negative value
        // would turn into a huge one.
        ASSERT_GE(list.items[i].clip, 0);
        uitest::ExpectRect(list.clips[size_t(list.items[i].clip)], {120, 330, 300, 300});
    }
    EXPECT_EQ(list.items[3].source, items[2]->GetComponent<tb::Image>());
}

TEST_F(ScrollTest, ButtonInsideTheListClicksUnlessTheFingerScrolls) {
    Tap({270, 480});  // row 1
    EXPECT_THAT(log, ElementsAre("down", "up", "click"));
    log.clear();
    Drag({270, 480}, -100, 10);
    // Row 1 moves along with the finger and stays under it, so the exit comes from the scroll
    // taking over; neither up nor click follows, though the pointer is released.
    EXPECT_THAT(log, ElementsAre("down", "exit")) << "a scroll cancels the press";
    EXPECT_GT(Y(), 90);
}

}  // namespace
