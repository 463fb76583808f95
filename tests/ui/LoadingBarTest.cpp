// The loading popup's bar as the player sees it at the end of every frame:
// a load that is over before the bar has counted up still shows the full
// bar before the popup closes.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "platform/scene/Engine.h"
#include "ui/UILoading.h"

namespace {

struct LoadingBarTest : uitest::GameFixture {};

TEST_F(LoadingBarTest, AQuickLoadShowsTheFullBarForAFrameBeforeClosing) {
    StartGame();
    UILoading* loading = engine().scenes().FindObjectOfType<UILoading>();
    ASSERT_NE(loading, nullptr);
    int fullFrames = 0;
    bool shown = false, closed = false;
    for (int frame = 0; frame < 600 && !closed; ++frame) {
        game->Frames(1);
        if (loading->popupShown && loading->imgFill >= 1.0f) ++fullFrames;
        shown = shown || loading->popupShown;
        closed = shown && !loading->popupShown;
    }
    ASSERT_TRUE(closed) << "the loading popup never closed";
    EXPECT_TRUE(loading->loadComplete) << "the farm had loaded long before the bar was full";
    EXPECT_GE(fullFrames, 1);
    EXPECT_EQ(loading->txtProgress, "100%");
}

}  // namespace
