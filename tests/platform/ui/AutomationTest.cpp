// The automation view: visible elements, and clicks that go through the
// pointer routing (so they fail where a player's press would).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiLayoutLoader.h"

using ::testing::HasSubstr;

namespace {

// Loads a settings popup under the canvas root and drives it through two calls: one lists the
// elements on screen, the other clicks an element named by its path. The fixture counts clicks on
// the quit button, so a test can compare what a call reports with what the button really heard.
// Each refusal to click is set up on the same popup and undone before the next. The last test
// holds a pointer down on the world while a click is made elsewhere.
struct AutomationTest : uitest::UiFixture {
    tb::GameObject* popup = nullptr;
    int quits = 0;
    AutomationTest() {
        canvas->SetReferenceResolution(tb::Canvas::kDefaultReference);
        tb::UiLayoutLoader loader;
        auto r = loader.LoadFile(std::string(TILLBROOK_ASSET_DIR) + "/ui/settings_popup.json", *root);
        popup = r.root;
        // Find takes a path below the popup, while the listing and click calls take the full path
        // from "Canvas", as in kQuit.
        popup->Find("Popup/BtnQuit")->GetComponent<tb::Button>()->onClick.Add([this] { ++quits; });
    }
    // The result points into the given list, so that list must outlive it; null means the path is
    // not listed.
    const tb::UiElementInfo* Listed(const std::vector<tb::UiElementInfo>& list, const std::string& path) {
        for (const auto& e : list)
            if (e.path == path) return &e;
        return nullptr;
    }
};

constexpr const char* kQuit = "Canvas/UISetting/Popup/BtnQuit";

TEST_F(AutomationTest, ListsWhatIsVisibleWithTextsAndRects) {
    const auto list = tb::ListVisibleElements(*ui);
    const auto* quit = Listed(list, kQuit);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->type, "Button");
    EXPECT_EQ(quit->text, "Quit");
    EXPECT_TRUE(quit->interactable);
    EXPECT_EQ(quit->screenRect, tb::RectOf(*popup->Find("Popup/BtnQuit")).ScreenRect());
    const auto* title = Listed(list, "Canvas/UISetting/Popup/Title/Text");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->type, "Text");
    EXPECT_EQ(title->text, "Settings");
    EXPECT_FALSE(title->interactable);
    // The music button has an On and an Off child, and only the active one may appear.
    EXPECT_EQ(Listed(list, "Canvas/UISetting/Popup/BtnMusic/Off"), nullptr) << "inactive";
    EXPECT_NE(Listed(list, "Canvas/UISetting/Popup/BtnMusic/On"), nullptr);

    // The alpha is set on the popup's root, yet the button deep below it must drop out of the
    // list.
    popup->GetComponent<tb::CanvasGroup>()->alpha = 0;
    EXPECT_EQ(Listed(tb::ListVisibleElements(*ui), kQuit), nullptr) << "faded out";
}

TEST_F(AutomationTest, ClickGoesThroughThePointerRouting) {
    std::vector<std::string> seen;
    auto* b = popup->Find("Popup/BtnQuit")->GetComponent<tb::Button>();
    b->onPointerDown.Add([&] { seen.push_back("down"); });
    b->onPointerUp.Add([&] { seen.push_back("up"); });
    const auto r = tb::ClickElement(*ui, kQuit);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(quits, 1);
    // Both events arrive within the one ClickElement call, with no frame run by the test in
    // between.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(r.position, tb::RectOf(*popup->Find("Popup/BtnQuit")).ScreenRect().Center());
}

TEST_F(AutomationTest, ClickFailsWhereAPlayersPressWould) {
    struct Case {
        const char* what;
        // The fixture is passed in because the lambdas capture nothing.
        std::function<void(AutomationTest&)> setup;
        const char* path;
        const char* error;
    };
    const std::vector<Case> cases{
        {"unknown path", [](AutomationTest&) {}, "Canvas/UISetting/Nope", "no active interface element"},
        {"inactive", [](AutomationTest&) {}, "Canvas/UISetting/Popup/BtnMusic/Off", "no active interface element"},
        {"not a button", [](AutomationTest&) {}, "Canvas/UISetting/Popup/Title", "not an interactable button"},
        {"disabled",
         [](AutomationTest& t) { t.popup->Find("Popup/BtnQuit")->GetComponent<tb::Button>()->interactable = false; },
         kQuit, "not an interactable button"},
        {"faded out", [](AutomationTest& t) { t.popup->GetComponent<tb::CanvasGroup>()->alpha = 0; }, kQuit,
         "is not visible"},
        {"rays let through", [](AutomationTest& t) { t.popup->GetComponent<tb::CanvasGroup>()->blocksRaycasts = false; },
         kQuit, "does not take the pointer"},
        {"covered",
         [](AutomationTest& t) {
             // Anchors from 0 to 1 with no size offset stretch the image over the whole canvas,
             // and as a later child of the root it lies above the popup.
             t.Node(*t.root, "Overlay", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}).AddComponent<tb::Image>();
         },
         kQuit, "is covered by 'Canvas/Overlay'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup(*this);
        const auto r = tb::ClickElement(*ui, c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_THAT(r.error, HasSubstr(c.error));
        // The count is not reset between cases, so it must stay 0 throughout the loop.
        EXPECT_EQ(quits, 0);
        // Undo for the next case.
        if (auto* o = root->Find("Overlay")) engine->scenes().Destroy(*o);
        // Everything a case may have changed is restored, whichever case ran; otherwise "covered"
        // would fail for the reason left by "rays let through".
        auto* g = popup->GetComponent<tb::CanvasGroup>();
        g->alpha = 1;
        g->blocksRaycasts = true;
        popup->Find("Popup/BtnQuit")->GetComponent<tb::Button>()->interactable = true;
        Idle();
    }
}

TEST_F(AutomationTest, ClickDoesNotDisturbAHeldFinger) {
    // With both background images out of the hit test, the press at (20, 900) falls through to the
    // world instead of landing on the popup.
    popup->GetComponent<tb::Image>()->raycastTarget = false;
    popup->Find("Popup")->GetComponent<tb::Image>()->raycastTarget = false;
    PointerDown({20, 900});  // the world (a joystick drag)
    ASSERT_FALSE(ui->ConsumedPointerThisFrame());
    ASSERT_TRUE(tb::ClickElement(*ui, kQuit).ok);
    EXPECT_EQ(quits, 1);
    // The held pointer must still belong to the world after the click; if the click had captured
    // it, this move would count as consumed.
    PointerMove({40, 900});
    EXPECT_FALSE(ui->ConsumedPointerThisFrame());
    PointerUp({40, 900});
}

}  // namespace
