// Screen fitting: the tall-phone rule, the flags screens read, panels
// narrowed on wide screens, and labels turning toward the camera.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "GameFixture.h"
#include "support/EngineFixture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/view/SceneView.h"
#include "ui/CanvasHelper.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/PanelResize.h"
#include "ui/RotateToCamera.h"

namespace {

struct ScreenFittingTest : uitest::GameFixture {
    tb::Canvas& canvas() { return *Find("Canvas")->GetComponent<tb::Canvas>(); }
};

TEST_F(ScreenFittingTest, TallScreensKeepTheWidthAndWiderOnesFitTheHeight) {
    struct Case {
        glm::vec2 screen;
        bool landscape;
        glm::vec2 reference;
        float match;
    };
    const Case cases[] = {
        {{1080, 1920}, false, {1080, 1080.0f * (1920.0f / 1080.0f)}, 0.5f},  // 1.7778: just tall enough
        {{540, 960}, false, {1080, 1920}, 0.5f},
        {{1080, 2400}, false, {1080, 2400}, 0.5f},
        // 1777 / 1000 as a float is just below 1.777 as a double: wide.
        {{1000, 1777}, true, {1080, 1920}, 1.0f},
        {{1000, 1778}, false, {1080, 1080.0f * 1.778f}, 0.5f},
        {{1536, 2048}, true, {1080, 1920}, 1.0f},  // a tablet
        {{1600, 900}, true, {1080, 1920}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        StartGame(c.screen);
        EXPECT_TRUE(CanvasHelper::LandScape());  // not measured before the canvas starts
        EXPECT_TRUE(CanvasHelper::IsPC());
        game->Frames(1);
        EXPECT_EQ(CanvasHelper::LandScape(), c.landscape);
        EXPECT_TRUE(CanvasHelper::IsPC());  // a desktop build
        EXPECT_NEAR(canvas().referenceResolution().x, c.reference.x, 1e-3);
        EXPECT_NEAR(canvas().referenceResolution().y, c.reference.y, 0.01);
        EXPECT_FLOAT_EQ(canvas().matchWidthOrHeight(), c.match);
    }
    game.reset();  // a finished game leaves the flags unmeasured for the next one
    EXPECT_TRUE(CanvasHelper::LandScape());
}

// The flags belong to the game that measured them: a game torn down without
// its canvas saying goodbye leaves nothing for the next one.
TEST(CanvasHelperTest, FlagsOfOneGameAreNotSeenByTheNext) {
    {
        test::EngineFixture first;
        CanvasHelper::SetLandScape(false);
        CanvasHelper::SetIsPC(false);
        EXPECT_FALSE(CanvasHelper::LandScape());
        EXPECT_FALSE(CanvasHelper::IsPC());
    }
    test::EngineFixture next;
    EXPECT_TRUE(CanvasHelper::LandScape());
    EXPECT_TRUE(CanvasHelper::IsPC());
}

TEST_F(ScreenFittingTest, PanelsNarrowOnWideScreensOneSecondAfterStarting) {
    for (const bool tablet : {true, false}) {
        SCOPED_TRACE(tablet ? "1536 x 2048" : "1080 x 1920");
        StartGame(tablet ? glm::vec2(1536, 2048) : glm::vec2(1080, 1920));
        tb::GameObject& panel = tb::CreateUiObject(*Find("Canvas"), "Panel");
        tb::RectTransform& rect = tb::RectOf(panel);
        rect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        rect.SetPivot({0.5f, 0.0f});
        rect.SetSizeDelta({0.0f, 420.0f});
        panel.AddComponent<PanelResize>();
        game->Seconds(0.9);
        EXPECT_EQ(rect.anchorMax(), glm::vec2(1.0f, 0.0f));
        game->Seconds(0.2);
        canvas().UpdateLayout();
        if (tablet) {
            EXPECT_EQ(rect.anchorMin(), glm::vec2(0.5f, 0.0f));
            EXPECT_EQ(rect.anchorMax(), glm::vec2(0.5f, 0.0f));
            EXPECT_FLOAT_EQ(rect.rect().w, 1100.0f);
            EXPECT_FLOAT_EQ(rect.rect().h, 420.0f);
        } else {
            EXPECT_EQ(rect.anchorMin(), glm::vec2(0.0f, 0.0f));
            EXPECT_FLOAT_EQ(rect.rect().w, canvas().size().x);
        }
    }
}

TEST(RotateToCameraTest, LabelsTurnTowardTheCameraAndSettle) {
    // A bare engine with a view: nothing else moves the camera.
    test::EngineFixture f;
    f.engine->scenes().RegisterScene(0, "Labels", [](tb::Scene&) {});
    tb::Scene& scene = *f.engine->scenes().LoadScene(0);
    tb::Renderer renderer(tb::RendererBackend::Null);
    std::string error;
    ASSERT_TRUE(renderer.Initialize(error)) << error;
    tb::SceneView view(*f.engine, renderer);
    tb::CameraPose pose;
    pose.rotation = glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0));
    view.SetCamera(pose);

    tb::GameObject& label = scene.CreateObject("WorldLabel");
    label.AddComponent<RotateToCamera>();
    auto angleLeft = [&] { return glm::degrees(glm::angle(glm::inverse(pose.rotation) * label.transform().rotation())); };
    f.Frames(1);
    // One 1/60 s frame moves a sixth of the way (nlerp, close to a sixth of the angle).
    EXPECT_NEAR(angleLeft(), 50.0f * 5.0f / 6.0f, 1.5f);
    f.Seconds(1.0);
    EXPECT_LT(angleLeft(), 0.1f);
    // A long frame (factor clamped to 1) lands on the camera's rotation exactly.
    label.transform().SetRotation(glm::quat(1, 0, 0, 0));
    f.engine->Step(0.5);
    EXPECT_LT(angleLeft(), 0.01f);

    // The shorter way round.
    const glm::quat a = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    const glm::quat b = -glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(glm::degrees(glm::angle(RotateToCamera::Nlerp(a, b, 0.5f))), 20.0f, 0.5f);
}

}  // namespace
