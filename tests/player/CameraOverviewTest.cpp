// The camera director on its rig: zooming the main camera, the view
// cameras switched by the popups, and the tutorial glide's timing.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "PlayerWorld.h"
#include "core/GameManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "player/AvatarPrefabs.h"
#include "player/CameraOverview.h"
#include "player/PlayerController.h"

namespace {

// Checks the camera director against a small built world: an avatar at the origin, a game manager
// that knows it, the camera rig and a HenHouse 12 m along X and 6 m along Z. Each test calls the
// director directly, lets frames or seconds pass, then reads the lens, the followed point or the
// camera the brain has chosen. Because the target stands at a known offset from the avatar,
// positions part-way through a glide can be worked out by hand.
struct CameraOverviewTest : ::testing::Test {
    std::unique_ptr<test::PlayerWorld> world;
    tb::Handle<tb::GameObject> target;

    void SetUp() override {
        world = std::make_unique<test::PlayerWorld>([this](tb::Scene& s) {
            auto& avatar = s.CreateObject("Player");
            avatar.transform().SetPosition({0.0f, 0.0f, 0.0f});
            BuildPlayer(avatar);
            s.CreateObject("GameManager").AddComponent<GameManager>().player = &avatar;
            BuildCameraRig(s, avatar);
            auto& t = s.CreateObject("HenHouse");
            t.transform().SetPosition({12.0f, 0.0f, 6.0f});
            target = &t;
        });
        world->Frames(2);
        // A fatal failure in SetUp makes gtest skip the test body, so D() never dereferences a
        // null instance there.
        ASSERT_NE(CameraOverview::instance, nullptr);
    }
    CameraOverview& D() { return *CameraOverview::instance; }
    float Fov() { return D().mainCam->lens.fieldOfView; }
    // Asks the brain which camera it picked, which is separate from which camera objects are
    // active: several can be on at once.
    tb::VirtualCamera* Shown() { return tb::CameraBrain::Of(*world->engine)->ActiveCamera(); }
    glm::vec3 Follow() { return D().posCameraFollow->transform().position(); }
};

// Every frame covers a tenth of what is left, so the first goes from 60 to 62 and after n frames
// 80 - 20 * 0.9^n remains to be matched; at 30 that is about 79.15. The curve alone would never
// arrive, so the exact 80 later also proves the final settling.
TEST_F(CameraOverviewTest, ZoomGoesOutAndBackByATenthOfTheRestEachFrame) {
    EXPECT_FLOAT_EQ(Fov(), 60.0f);
    D().ZoomCamera();
    EXPECT_FLOAT_EQ(D().targetFov, 80.0f);
    world->Frames(1);
    EXPECT_NEAR(Fov(), 62.0f, 1e-3f);
    world->Frames(29);
    EXPECT_NEAR(Fov(), 80.0f - 20.0f * std::pow(0.9f, 30.0f), 0.01f);
    world->Seconds(1.0);
    EXPECT_FLOAT_EQ(Fov(), 80.0f);
    D().ZoomCamera();
    world->Seconds(1.5);
    EXPECT_FLOAT_EQ(Fov(), 60.0f) << "two presses come back to 60";
}

// Wide screens see no more across than a 4:3 screen would, so the land
// beyond the farm stays out of the corners; tall ones keep the lens. A new
// screen shape re-frames at once; the zoom still glides.
TEST_F(CameraOverviewTest, WideScreensNarrowTheLensToTheFourByThreeView) {
    // Turns a vertical field of view into the horizontal one. At 60 degrees and 4:3 that is about
    // 75.2 across; keeping it at 16:9 needs a vertical lens of about 46.8, hence the bound of 50
    // below.
    auto across = [](float fov, float aspect) {
        return glm::degrees(2.0f * std::atan(std::tan(glm::radians(fov) * 0.5f) * aspect));
    };
    const float fourThree = across(60.0f, 4.0f / 3.0f);
    struct Case {
        glm::vec2 screen;
        bool narrowed;
    } cases[] = {{{1080, 2340}, false}, {{1536, 2048}, false}, {{1000, 750}, false},
                 {{1920, 1080}, true},  {{2560, 1080}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        world->ui->SetScreenSize(c.screen);
        world->Frames(1);
        const float aspect = c.screen.x / c.screen.y;
        if (c.narrowed) {
            EXPECT_NEAR(across(Fov(), aspect), fourThree, 0.05f);
            EXPECT_LT(Fov(), 50.0f);
        } else {
            EXPECT_FLOAT_EQ(Fov(), 60.0f);
        }
    }
    // The zoom on a wide screen goes out by the same rule, gliding.
    D().ZoomCamera();
    world->Frames(1);
    // The screen is still 2560 x 1080 from the last case. There the lens goes from about 36.0 to
    // 50.5 degrees, so one frame reaches only about 37.4, well short of the end.
    const float wideFar = CameraOverview::FramedFov(80.0f, 2560.0f / 1080.0f);
    EXPECT_LT(Fov(), wideFar - 1.0f);
    world->Seconds(1.5);
    EXPECT_FLOAT_EQ(Fov(), wideFar);
    EXPECT_NEAR(across(Fov(), 2560.0f / 1080.0f), across(80.0f, 4.0f / 3.0f), 0.05f);
}

// Ten frames out bring the lens to about 73 degrees; the second press then has to start from
// there, not from 80 or 60.
TEST_F(CameraOverviewTest, AZoomPressDuringTheApproachTurnsBackSmoothly) {
    D().ZoomCamera();
    world->Frames(10);
    const float reached = Fov();
    ASSERT_GT(reached, 65.0f);
    D().ZoomCamera();
    float last = reached;
    for (int i = 0; i < 120; ++i) {
        world->Frames(1);
        EXPECT_LE(Fov(), last + 1e-4f) << "never overshoots the turn";
        // A tenth of the rest per frame; the last hundredth of a degree settles at once.
        EXPECT_LE(last - Fov(), (last - 60.0f) * 0.1f + 0.011f) << "no jump";
        last = Fov();
    }
    EXPECT_NEAR(Fov(), 60.0f, 0.01f);
}

TEST_F(CameraOverviewTest, TutorialViewGlidesForASecondHoldsTwoAndReturns) {
    EXPECT_EQ(Shown(), D().mainCam.Get());
    const glm::vec3 avatar = GameManager::instance->player->transform().position();
    D().ViewTargetTutorial(target->transform());
    EXPECT_TRUE(D().tutorialCamera->gameObject().activeSelf());
    EXPECT_NEAR(glm::length(Follow() - avatar), 0.0f, 1e-3f) << "starts at the avatar";
    world->Seconds(0.5);
    EXPECT_NEAR(Follow().x, 6.0f, 0.15f) << "linear: half-way at half time";
    EXPECT_EQ(Shown(), D().tutorialCamera.Get());
    world->Seconds(0.55);
    EXPECT_NEAR(glm::length(Follow() - target->transform().position()), 0.0f, 1e-3f);
    // The waits add up: 0.5 + 0.55 + 1.85 = 2.9 s is just inside the one second of glide plus two
    // of holding, and 0.2 s more is just past it.
    world->Seconds(1.85);  // 2.9 s in
    EXPECT_TRUE(D().tutorialCamera->gameObject().activeSelf());
    world->Seconds(0.2);  // 3.1 s in
    EXPECT_FALSE(D().tutorialCamera->gameObject().activeSelf());
    world->Frames(1);
    EXPECT_EQ(Shown(), D().mainCam.Get());
}

// Starting another view neither cancels the tutorial's timer nor takes the screen from it. Both
// camera objects stay on, and the ordinary view appears only when the tutorial one switches itself
// off.
TEST_F(CameraOverviewTest, ViewCamerasSwitchIndependentlyAndPrioritiesDecide) {
    D().ViewTargetTutorial(target->transform());
    world->Seconds(0.3);
    D().ViewTarget(target->transform());
    world->Frames(1);
    EXPECT_TRUE(D().virtualCamera->gameObject().activeSelf());
    EXPECT_TRUE(D().tutorialCamera->gameObject().activeSelf());
    EXPECT_EQ(Shown(), D().tutorialCamera.Get());
    world->Seconds(3.0);
    EXPECT_FALSE(D().tutorialCamera->gameObject().activeSelf()) << "the glide still ends";
    EXPECT_EQ(Shown(), D().virtualCamera.Get());
    D().HideTarget();
    D().ViewTargetCustomer(target->transform());
    world->Frames(1);
    EXPECT_EQ(Shown(), D().virtualCameraCustomer.Get());
    D().HideTargetCustomer();
    world->Frames(1);
    EXPECT_EQ(Shown(), D().mainCam.Get());
}

}  // namespace
