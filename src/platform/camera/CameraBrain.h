// The camera rig's brain, a component on the main camera object. Each frame
// it updates every enabled VirtualCamera, shows the live one of highest
// priority (ties: the one switched on most recently), blends from the
// previous one when that changes, writes the result to its own transform
// and hands it to the SceneView service when there is one. Without a
// SceneView (tests, tools) it still steers and projects with its own
// viewport size.
//
// When it runs: in the engine's tween phase, after LateUpdate and after the
// tween manager (which registers its hook when the game starts, before any
// scene object enables), and before rendering. So a follow point moved by
// a tween this frame is filmed this frame.
//
// Blends: the incoming camera's `blendIn`, else `defaultBlend`. The frame
// that notices the switch already counts, so a 1 s blend at 60 frames per
// second is half-way after the 30th frame and done on the 60th. A switch
// during a blend starts a new blend from the picture shown at that moment.
// The outgoing camera keeps updating during the blend while it stays
// enabled; a disabled one blends from where it was left.
//
// There is one brain per game: it is the engine's CameraBrain service while
// enabled (CameraBrain::Of).
#pragma once
#include <functional>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/camera/CameraBlend.h"
#include "platform/scene/Component.h"

namespace tb {

class Engine;
class VirtualCamera;

class CameraBrain : public Component {
    TB_COMPONENT(CameraBrain)
public:
    CameraBrain() = default;
    // Copies the settings (blend, viewport), not the cameras or listeners.
    CameraBrain(const CameraBrain& other);

    // The enabled brain of a game, or null.
    static CameraBrain* Of(Engine& engine);

    CameraBlend defaultBlend{BlendStyle::EaseInOut, 2.0f};

    // The camera shown (or being blended to); null before any is live.
    VirtualCamera* ActiveCamera() const { return active_.Get(); }
    bool IsBlending() const { return blending_; }
    // Time fraction of the running blend (0..1; 1 when not blending).
    float BlendProgress() const;
    // The pose handed to the view in the last step.
    const CameraPose& Output() const { return output_; }

    // Size of the picture used for projections when there is no SceneView.
    void SetViewport(int width, int height);
    int viewportWidth() const;
    int viewportHeight() const;
    // Projections through the last output pose (the SceneView's when there
    // is one, which shows that same pose).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;

    // Called when a new camera goes live (incoming, outgoing; outgoing may
    // be null), right when the switch is noticed.
    using SwitchHandler = std::function<void(VirtualCamera* incoming, VirtualCamera* outgoing)>;
    // Called when a blend ends (not for cuts), with the camera now shown.
    using BlendHandler = std::function<void(VirtualCamera* camera)>;
    int AddCameraActivatedListener(SwitchHandler handler);
    int AddBlendCompleteListener(BlendHandler handler);
    void RemoveListener(int id);

    // One brain step: what the frame hook runs (tests may call it).
    void Step(float deltaTime);

    // Virtual cameras announce themselves when they enable.
    void Register(VirtualCamera& camera);

    void OnEnable() override;
    void OnDisable() override;

private:
    void FindCameras();
    VirtualCamera* ChooseLive();
    void Publish();

    std::vector<Handle<VirtualCamera>> cameras_;
    Handle<VirtualCamera> active_;
    Handle<VirtualCamera> blendFrom_;  // live source of the blend, if any
    CameraPose blendFromPose_;
    CameraBlend blend_;
    float blendElapsed_ = 0.0f;
    bool blending_ = false;
    CameraPose output_;
    bool hasOutput_ = false;  // something was shown: later switches blend
    int hook_ = 0;
    int width_ = 540;
    int height_ = 960;

    struct Listener {
        int id;
        SwitchHandler onSwitch;
        BlendHandler onBlend;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace tb
