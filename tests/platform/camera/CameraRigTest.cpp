// The camera rig: which virtual camera is shown, blend timing and curve,
// cuts, switches during a blend, follow damping, lens blending, and
// projection through the shown pose with and without a scene view.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraProjection.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/Renderer.h"
#include "platform/view/SceneView.h"
#include "support/EngineFixture.h"

namespace {

using tb::BlendStyle;
using tb::CameraBlend;

// The engine fixture is the first base, so the engine exists by the time the constructor body uses
// it. Each test gets a fresh rig, and the brain stays null until MakeBrain is called.
struct CameraRig : test::EngineFixture, ::testing::Test {
    tb::Scene* scene = nullptr;
    tb::CameraBrain* brain = nullptr;

    CameraRig() {
        engine->scenes().RegisterScene(0, "Rig", [](tb::Scene&) {});
        scene = engine->scenes().LoadScene(0);
    }

    // Kept out of the constructor so that a test can create cameras before the brain. A second
    // call points `brain` at a new object and leaves the old one in the scene, so tests that loop
    // switch the old one off first.
    void MakeBrain() { brain = &scene->CreateObject("Main Camera").AddComponent<tb::CameraBrain>(); }

    // A camera standing at `position` looking along +Z (or at `aimAt`).
    tb::VirtualCamera& Shot(const char* name, int priority, glm::vec3 position, float fov = 40.0f) {
        // Body and aim are both fixed, so the object's own transform is the pose. Tests turn the
        // camera or give it a target after this returns; the brain shows the result once a frame
        // has run.
        auto& g = scene->CreateObject(name);
        g.transform().SetPosition(position);
        auto& cam = g.AddComponent<tb::VirtualCamera>();
        cam.priority = priority;
        cam.body = tb::CameraBody::Fixed;
        cam.aim = tb::CameraAim::Fixed;
        cam.lens.fieldOfView = fov;
        return cam;
    }

    // Needs a brain, and reads the pose of the last frame run: moving a camera does not show here
    // until the next one.
    glm::vec3 Shown() const { return brain->Output().position; }
};

TEST_F(CameraRig, ShowsTheHighestPriorityLiveCameraAndTiesGoToTheLatest) {
    MakeBrain();
    // With cuts each step settles within its single frame, so the positions can be compared
    // exactly.
    brain->defaultBlend = CameraBlend{BlendStyle::Cut, 0.0f};
    auto& low = Shot("Low", 10, {0, 0, 0});
    auto& high = Shot("High", 20, {1, 0, 0});
    auto& tie = Shot("Tie", 20, {2, 0, 0});

    struct Step {
        const char* what;
        std::function<void()> change;
        tb::VirtualCamera* expected;
    };
    // The steps run in order and each builds on the state the last one left. By the final step Low
    // has priority 30 but is disabled and High is inactive, which leaves Tie although it was not
    // the latest switched on.
    const std::vector<Step> steps = {
        {"the later of two equal priorities", [] {}, &tie},
        {"the other one when it goes off", [&] { tie.gameObject().SetActive(false); }, &high},
        {"switching on again makes it the latest", [&] { tie.gameObject().SetActive(true); }, &tie},
        {"re-enabling the older one makes it the latest",
         [&] {
             high.SetEnabled(false);
             high.SetEnabled(true);
         },
         &high},
        {"priority beats recency", [&] { low.priority = 30; }, &low},
        {"the last live camera when the rest are off",
         [&] {
             low.SetEnabled(false);
             high.gameObject().SetActive(false);
         },
         &tie},
    };
    for (const Step& s : steps) {
        s.change();
        Frames(1);
        EXPECT_EQ(brain->ActiveCamera(), s.expected) << s.what;
        EXPECT_EQ(Shown(), s.expected->transform().position()) << s.what;
        EXPECT_FALSE(brain->IsBlending()) << s.what;
    }
}

TEST_F(CameraRig, CamerasSwitchedOnBeforeTheBrainAreFound) {
    auto& only = Shot("Only", 10, {3, 4, 5});
    MakeBrain();
    Frames(1);
    EXPECT_EQ(brain->ActiveCamera(), &only);
    EXPECT_EQ(Shown(), glm::vec3(3, 4, 5));
}

TEST_F(CameraRig, EaseInOutBlendIsHalfWayAtHalfTimeAndReportsItsEnd) {
    MakeBrain();
    brain->defaultBlend = CameraBlend{BlendStyle::EaseInOut, 1.0f};
    auto& from = Shot("From", 10, {0, 0, 0}, 60.0f);
    // This frame puts From on screen before To exists. Without it To would be the first camera
    // shown and would be cut to, with nothing to blend from.
    Frames(1);
    ASSERT_EQ(brain->ActiveCamera(), &from);
    EXPECT_FALSE(brain->IsBlending()) << "the first camera is cut to";

    std::vector<tb::VirtualCamera*> completed, activated;
    brain->AddBlendCompleteListener([&](tb::VirtualCamera* c) { completed.push_back(c); });
    // Added after the first cut, so the activation of From is not recorded. Each call pushes the
    // incoming camera and then the outgoing one, so a single switch leaves exactly {&to, &from}.
    brain->AddCameraActivatedListener([&](tb::VirtualCamera* in, tb::VirtualCamera* out) {
        activated.push_back(in);
        activated.push_back(out);
    });
    auto& to = Shot("To", 20, {10, 0, 0}, 80.0f);
    to.transform().SetEulerAngles({0, 90, 0});  // looks along +X

    // Frames after the switch: the frame that notices the switch counts,
    // and the weight is smoothstep(frames / 60).
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    int done = 0;
    // The numbers count from the switch, and `done` turns them into steps of 1, 14, 15, 15 and 14
    // frames. Frame 59 is the last one still blending.
    for (const int frame : {1, 15, 30, 45, 59}) {
        Frames(frame - done);
        done = frame;
        // At frame 15 the time is 0.25, so the weight is 0.0625 * 2.5 = 0.15625. That puts x at
        // 1.5625 and the field of view at 63.125.
        const float w = smooth(frame / 60.0f);
        EXPECT_TRUE(brain->IsBlending()) << "frame " << frame;
        EXPECT_NEAR(Shown().x, 10.0f * w, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(brain->Output().fieldOfView, 60.0f + 20.0f * w, 1e-3f) << "frame " << frame;
        if (frame == 15) {
            EXPECT_NEAR(w, 0.15625f, 1e-6f);
        }
        if (frame == 30) {
            EXPECT_NEAR(Shown().x, 5.0f, 1e-3f) << "half-way at half time";
        }
    }
    EXPECT_EQ(activated, (std::vector<tb::VirtualCamera*>{&to, &from}));
    EXPECT_TRUE(completed.empty());

    Frames(1);  // frame 60: done
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(brain->ActiveCamera(), &to);
    // Compared exactly, unlike the frames before: once the blend is over the pose is the incoming
    // camera's own, with no weighting left in it.
    EXPECT_EQ(Shown(), glm::vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(brain->Output().fieldOfView, 80.0f);
    EXPECT_EQ(completed, std::vector<tb::VirtualCamera*>{&to});
    Frames(10);
    EXPECT_EQ(completed.size(), 1u) << "reported once";
}

TEST_F(CameraRig, BlendTurnsTheViewAlongTheShortArc) {
    MakeBrain();
    brain->defaultBlend = CameraBlend{BlendStyle::Linear, 1.0f};
    Shot("Ahead", 10, {0, 0, 0});
    Frames(1);
    auto& right = Shot("Right", 20, {0, 0, 0});
    right.transform().SetEulerAngles({0, 90, 0});
    Frames(30);
    // Half of a 90 degree turn is 45 degrees, so forward has equal x and z parts of about 0.707. A
    // y of zero shows that the view does not tilt on the way.
    const glm::vec3 forward = brain->Output().rotation * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
}

TEST_F(CameraRig, ZeroBlendOrCutStyleSwitchesAtOnce) {
    // Either a zero time or the cut style is enough by itself: the first blend has an easing style
    // but no length, the second has three seconds that must be ignored.
    for (const CameraBlend blend :
         {CameraBlend{BlendStyle::EaseInOut, 0.0f}, CameraBlend{BlendStyle::Cut, 3.0f}}) {
        MakeBrain();
        auto& a = Shot("A", 10, {0, 0, 0});
        Frames(1);
        auto& b = Shot("B", 20, {5, 0, 0});
        b.blendIn = blend;
        int completed = 0;
        // The listener refers to a counter that lives for this round only, which is one reason the
        // brain is switched off at the end of the round.
        brain->AddBlendCompleteListener([&](tb::VirtualCamera*) { ++completed; });
        Frames(1);
        EXPECT_FALSE(brain->IsBlending());
        EXPECT_EQ(Shown(), glm::vec3(5, 0, 0));
        EXPECT_EQ(completed, 0) << "a cut is not a blend";
        // The override is the incoming camera's: going back uses the default.
        b.SetEnabled(false);
        Frames(1);
        // The test leaves the brain's default blend as it was, so this also relies on that default
        // having a length.
        EXPECT_TRUE(brain->IsBlending());
        a.gameObject().SetActive(false);
        brain->gameObject().SetActive(false);
    }
}

TEST_F(CameraRig, SwitchDuringABlendStartsFromThePictureOnScreen) {
    MakeBrain();
    brain->defaultBlend = CameraBlend{BlendStyle::Linear, 1.0f};
    Shot("A", 10, {0, 0, 0});
    Frames(1);
    auto& b = Shot("B", 20, {10, 0, 0});
    Frames(30);
    // The numbers below are worked out from x = 5, so there is no point in going on without it.
    ASSERT_NEAR(Shown().x, 5.0f, 1e-3f);
    // The view camera goes off half-way: the rig heads back to A from x = 5.
    b.gameObject().SetActive(false);
    Frames(1);
    // The way back is a new blend of a full second from x = 5 to 0. One frame covers 5/60, thirty
    // frames reach 2.5 and sixty arrive.
    EXPECT_NEAR(Shown().x, 5.0f - 5.0f / 60.0f, 1e-3f) << "no jump back to either camera";
    Frames(29);
    EXPECT_NEAR(Shown().x, 2.5f, 1e-3f);
    Frames(30);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Shown().x, 0.0f, 1e-5f);
}

TEST_F(CameraRig, OutgoingCameraKeepsFollowingDuringTheBlend) {
    MakeBrain();
    brain->defaultBlend = CameraBlend{BlendStyle::Linear, 1.0f};
    auto& player = scene->CreateObject("Player");
    auto& follow = Shot("Follow", 10, {0, 0, 0});
    follow.body = tb::CameraBody::Transposer;
    follow.follow = &player;
    follow.followOffset = {0, 10, -10};
    // With no damping the camera stands exactly at the player plus the offset, so the expected x
    // depends on the blend weight alone.
    follow.damping = glm::vec3(0.0f);
    Frames(1);
    Shot("View", 20, {0, 10, 20});
    Frames(30);
    // The view camera has x = 0, so any x on screen comes from the outgoing camera: 4 * 29/60,
    // about 1.93. Had its pose been frozen when the blend began, x would stay 0.
    player.transform().SetPosition({4, 0, 0});  // walks on while the view blends in
    Frames(1);
    // Weight 31/60 towards the view; the rest is the follow camera, now at x = 4.
    EXPECT_NEAR(Shown().x, 4.0f * (1.0f - 31.0f / 60.0f), 1e-3f);
}

// Runs the same second at 60 and at 30 steps and expects the same position. Every round makes its
// own brain, player and camera in the one scene.
TEST_F(CameraRig, FollowDampingClosesTheGapAtAnyFrameRate) {
    for (const double frame : {1.0 / 60.0, 1.0 / 30.0}) {
        MakeBrain();
        auto& player = scene->CreateObject("Player");
        auto& cam = Shot("Follow", 10, {0, 0, 0});
        cam.body = tb::CameraBody::Transposer;
        cam.follow = &player;
        cam.followOffset = {0, 10, -10};
        cam.damping = {1.0f, 0.0f, 1.0f};
        engine->Step(frame);
        EXPECT_EQ(Shown(), glm::vec3(0, 10, -10)) << "a camera snaps to its target when it goes live";

        player.transform().SetPosition({10, 2, 0});
        engine->Step(frame);
        // The player's y of 2 plus the offset of 10, reached in one step, while x is still under
        // way.
        EXPECT_FLOAT_EQ(Shown().y, 12.0f) << "no damping on y: rigid";
        EXPECT_LT(Shown().x, 10.0f);
        // Adding 0.5 rounds to the nearest whole number, so a quotient just under 60 is not cut to
        // 59.
        const int frames = int(1.0 / frame + 0.5);
        // Starts at 1 because one step has already been taken since the player moved. To be
        // independent of the frame rate, each step must leave 0.01 to the power of its length in
        // seconds; over one second these factors multiply to 0.01, so x is 9.9.
        for (int i = 1; i < frames; ++i) engine->Step(frame);
        // Damping 1 s closes 99 % of the gap in a second.
        EXPECT_NEAR(Shown().x, 9.9f, 1e-3f) << "frame " << frame;
        for (int i = 0; i < 2 * frames; ++i) engine->Step(frame);
        EXPECT_NEAR(Shown().x, 10.0f, 2e-3f);
        EXPECT_EQ(cam.transform().position(), Shown()) << "the camera object stands where it films from";

        // Teleporting the player and snapping skips the glide.
        player.transform().SetPosition({-50, 0, 0});
        cam.Snap();
        engine->Step(frame);
        EXPECT_FLOAT_EQ(Shown().x, -50.0f);
        // Clears the stage for the next round: a leftover camera would have the same priority as
        // the new one, and a leftover brain would be a second one in the scene.
        cam.gameObject().SetActive(false);
        player.SetActive(false);
        brain->gameObject().SetActive(false);
    }
}

TEST_F(CameraRig, LookAtCentresItsTargetOnScreen) {
    MakeBrain();
    // There is no scene view in this test, so the brain is given the picture size directly. The
    // expected centre, 270 by 480, is half of it.
    brain->SetViewport(540, 960);
    auto& target = scene->CreateObject("Target");
    target.transform().SetPosition({3, 0, 4});
    auto& cam = Shot("Cam", 10, {0, 0, 0});
    cam.body = tb::CameraBody::Transposer;
    cam.follow = &target;
    cam.followOffset = {0, 8, -6};
    cam.aim = tb::CameraAim::HardLookAt;
    cam.lookAt = &target;
    Frames(1);

    const glm::vec3 centre = brain->WorldToScreenPoint({3, 0, 4});
    EXPECT_NEAR(centre.x, 270.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-2f);
    // The camera stands at the target plus (0, 8, -6), and the square root of 64 + 36 is 10.
    EXPECT_NEAR(centre.z, 10.0f, 1e-3f) << "depth is the distance along the view";
    const glm::vec3 viewport = brain->WorldToViewportPoint({3, 0, 4});
    EXPECT_NEAR(viewport.x, 0.5f, 1e-4f);
    EXPECT_NEAR(viewport.y, 0.5f, 1e-4f);

    // World +X is screen right and world up is screen up (the picture is
    // not mirrored); a point behind the camera has negative depth.
    EXPECT_GT(brain->WorldToScreenPoint({4, 0, 4}).x, 270.0f);
    // Screen y grows downwards and viewport y upwards, so the same raised point gives a smaller
    // value here and a larger one on the next line.
    EXPECT_LT(brain->WorldToScreenPoint({3, 1, 4}).y, 480.0f);
    EXPECT_GT(brain->WorldToViewportPoint({3, 1, 4}).y, 0.5f);
    // From the camera at (3, 8, -2) this point lies at (0, 8, -10), and the view direction is (0,
    // -0.8, 0.6). Their product is -12.4, well behind the lens.
    EXPECT_LT(brain->WorldToScreenPoint({3, 16, -12}).z, 0.0f);
}

TEST_F(CameraRig, HandsItsPoseToTheSceneViewAndProjectsThroughIt) {
    tb::Renderer renderer(tb::RendererBackend::Null);
    std::string error;
    ASSERT_TRUE(renderer.Initialize(error)) << error;
    tb::SceneView view(*engine, renderer);
    // The size is set on the view alone; the brain is expected to report the same width after a
    // frame.
    view.SetViewport(800, 600);

    MakeBrain();
    auto& target = scene->CreateObject("Target");
    target.transform().SetPosition({-2, 1, 7});
    auto& cam = Shot("Cam", 10, {5, 9, -3}, 55.0f);
    cam.aim = tb::CameraAim::HardLookAt;
    cam.lookAt = &target;
    Frames(1);

    EXPECT_EQ(view.cameraPose().position, glm::vec3(5, 9, -3));
    EXPECT_FLOAT_EQ(view.cameraPose().fieldOfView, 55.0f);
    EXPECT_EQ(brain->viewportWidth(), 800);
    const glm::vec3 p = brain->WorldToScreenPoint({-2, 1, 7});
    EXPECT_NEAR(p.x, 400.0f, 1e-2f);
    EXPECT_NEAR(p.y, 300.0f, 1e-2f);
    // The brain's own maths agrees with the view's for any point.
    const glm::vec3 q{1.5f, -0.5f, 2.0f};
    // A point away from the centre, because the target lands in the middle of the picture even if
    // the scale or the field of view were wrong.
    const glm::vec3 own = tb::WorldToScreen(brain->Output(), 800, 600, q);
    const glm::vec3 viewed = view.WorldToScreenPoint(q);
    EXPECT_NEAR(own.x, viewed.x, 1e-3f);
    EXPECT_NEAR(own.y, viewed.y, 1e-3f);
}

}  // namespace
