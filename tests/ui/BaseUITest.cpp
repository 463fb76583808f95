// The shared popup behaviour: initial state, fades, auto-hide timing,
// callbacks, scale-in and slide, and the open and close sounds.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "GameFixture.h"

namespace {

// Each test builds a panel with MakePanel in a started game, shows or hides it, then steps game
// time to look at the fade before, during and after its end. The panel's callbacks add to shared
// counters, which start at zero for each test but also include the show or hide the panel performs
// on starting.
struct BaseUITest : uitest::GameFixture {
    // The first callback list adds 1 and the third adds 10, so one complete show gives 11, and a
    // skipped or repeated list gives a different sum.
    int shows = 0;
    int hides = 0;

    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        game->Frames(1);
    }

    // A panel under the start canvas, configured before it wakes.
    BaseUI& MakePanel(bool isShow, bool isAutoHide, tb::GameObject** body = nullptr) {
        tb::GameObject& canvas = *Find("Canvas");
        tb::GameObject& panel = tb::CreateUiObject(canvas, "TestPanel");
        panel.SetActive(false);
        tb::GameObject& popupBody = tb::CreateUiObject(panel, "Body");
        // A scale other than 1 lets the scale-in test tell a return to the body's own size from
        // growth to full size.
        popupBody.transform().SetLocalScale(glm::vec3(0.8f));
        tb::GameObject& slide = tb::CreateUiObject(panel, "Slide");
        BaseUI& ui = panel.AddComponent<BaseUI>();
        ui.isShow = isShow;
        ui.isAutoHide = isAutoHide;
        ui.PopupShow = &popupBody;
        ui.popupSlide = &slide;
        ui.fromY = -300.0f;
        ui.toY = 40.0f;
        ui.eventShow.resize(3);
        ui.eventShow[0].Add([this] { ++shows; });  // [1] stays empty and is skipped
        ui.eventShow[2].Add([this] { shows += 10; });
        ui.eventHide.resize(1);
        ui.eventHide[0].Add([this] { ++hides; });
        panel.SetActive(true);
        if (body) *body = &popupBody;
        return ui;
    }
    // The panel is built without a canvas group, so this relies on BaseUI having set the handle
    // and must not be called before the panel is activated.
    static tb::CanvasGroup& Group(BaseUI& ui) { return *ui.canvasGroup.Get(); }
};

TEST_F(BaseUITest, StartsShownAtOnceOrFadesOutHidden) {
    BaseUI& shown = MakePanel(true, false);
    BaseUI& hidden = MakePanel(false, false);
    ASSERT_NE(shown.canvasGroup.Get(), nullptr);  // added when the object had none
    game->Frames(1);
    EXPECT_FLOAT_EQ(Group(shown).alpha, 1.0f);
    EXPECT_TRUE(Group(shown).blocksRaycasts);
    EXPECT_TRUE(Group(shown).interactable);
    EXPECT_EQ(shows, 11);  // both non-empty show lists ran once, in order
    // The hidden one stops taking input at once but fades over half a second.
    EXPECT_FALSE(Group(hidden).blocksRaycasts);
    EXPECT_FALSE(Group(hidden).interactable);
    // After one frame most of the half-second fade is still ahead. The 0.6 s below then carries it
    // past its end.
    EXPECT_GT(Group(hidden).alpha, 0.5f);
    EXPECT_EQ(hides, 1);
    game->Seconds(0.6);
    EXPECT_FLOAT_EQ(Group(hidden).alpha, 0.0f);
}

TEST_F(BaseUITest, AShowAtOnceWinsOverAFadeOutStillRunning) {
    BaseUI& ui = MakePanel(true, false);
    game->Frames(1);
    ui.HidePopup(true);
    game->Seconds(0.2);
    ui.ShowPopup(false);
    EXPECT_FLOAT_EQ(Group(ui).alpha, 1.0f);
    // The fade-out would have ended 0.5 s after the hide. This wait reaches 0.7 s, so a fade left
    // running would have pulled alpha down to 0 by now.
    game->Seconds(0.5);
    EXPECT_FLOAT_EQ(Group(ui).alpha, 1.0f);
    EXPECT_TRUE(Group(ui).blocksRaycasts);
}

TEST_F(BaseUITest, AutoHidePopupShownTwiceHidesTwoSecondsAfterTheSecondShow) {
    BaseUI& ui = MakePanel(false, true);
    game->Seconds(1.0);
    ui.ShowPopup(false);
    game->Seconds(1.5);
    ui.ShowPopup(false);  // restarts the pending auto-hide
    // The first show's timer would have run out 0.5 s after the second show, so still being shown
    // here proves it was replaced. The next 0.2 s brings the time since the second show to 2.1 s.
    game->Seconds(1.9);   // 3.4 s after the first show
    EXPECT_TRUE(ui.IsShown());
    EXPECT_TRUE(Group(ui).blocksRaycasts);
    game->Seconds(0.2);
    EXPECT_FALSE(ui.IsShown());
    EXPECT_FALSE(Group(ui).blocksRaycasts);
    game->Seconds(0.6);
    EXPECT_FLOAT_EQ(Group(ui).alpha, 0.0f);
}

TEST_F(BaseUITest, AHideLeavesThePendingAutoHideRunning) {
    BaseUI& ui = MakePanel(false, true);
    game->Seconds(1.0);
    // Starting hidden already ran the hide callback, so the test counts from this baseline.
    const int hidesAtStart = hides;
    ui.ShowPopup(true);
    game->Seconds(0.5);
    ui.HidePopup(false);
    EXPECT_EQ(hides, hidesAtStart + 1);
    game->Seconds(1.4);  // 1.9 s after the show
    EXPECT_EQ(hides, hidesAtStart + 1);
    // At 2.1 s after the show the timer fires. The hide callbacks run again although the popup is
    // already hidden, so listeners must cope with repeated hides.
    game->Seconds(0.2);  // the auto-hide still fires and hides once more
    EXPECT_EQ(hides, hidesAtStart + 2);
}

TEST_F(BaseUITest, ShowScalesTheBodyInAndSlidesTheSlideUp) {
    tb::GameObject* body = nullptr;
    BaseUI& ui = MakePanel(false, false, &body);
    game->Seconds(1.0);
    EXPECT_FLOAT_EQ(ui.originScalePopup.x, 0.8f);
    ui.ShowPopup(true);
    // The starting pose, scale 0 and y -300, is set inside ShowPopup itself, so it can be checked
    // before any frame is stepped.
    EXPECT_FLOAT_EQ(body->transform().localScale().x, 0.0f);
    tb::RectTransform& slide = tb::RectOf(*ui.popupSlide.Get());
    EXPECT_FLOAT_EQ(slide.anchoredPosition().y, -300.0f);
    game->Frames(3);
    EXPECT_GT(body->transform().localScale().x, 0.0f);
    EXPECT_GT(slide.anchoredPosition().y, -300.0f);
    // With the three frames above this makes about 0.6 s in all, enough for both movements to
    // settle on their targets.
    game->Seconds(0.55);
    EXPECT_NEAR(body->transform().localScale().x, 0.8f, 1e-4);
    EXPECT_NEAR(slide.anchoredPosition().y, 40.0f, 1e-3);
    EXPECT_FLOAT_EQ(Group(ui).alpha, 1.0f);
}

TEST_F(BaseUITest, OpenAndCloseSoundsPlayWhenAsked) {
    BaseUI& ui = MakePanel(true, false);
    ui.soundOpen = true;
    ui.soundClose = true;
    game->Frames(1);
    tb::AudioSource& effects = *AudioManager::instance->sourceSound;
    ui.ShowPopup(false);
    ASSERT_TRUE(effects.LastPlay().has_value());
    EXPECT_EQ(effects.LastPlay()->clip.Name(), "sfx_04");
    ui.HidePopup(false);
    EXPECT_EQ(effects.LastPlay()->clip.Name(), "sfx_03");
    // Counts plays because the last clip would remain sfx_03 even if the silent calls were working
    // correctly.
    const int plays = effects.PlayCount();
    ui.soundOpen = ui.soundClose = false;
    ui.ShowPopup(false);
    ui.HidePopup(false);
    EXPECT_EQ(effects.PlayCount(), plays);
}

}  // namespace
