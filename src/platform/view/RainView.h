// A falling rain in the scene: owns a RainEffect, moves it every frame
// around the point the camera looks at (where the camera ray meets the
// ground) and draws it in a pass of the scene view. Without a scene view
// (headless runs) the drops still fall, around the object itself, so the
// behaviour is the same and only the picture is missing.
#pragma once
#include <glm/vec3.hpp>

#include <memory>

#include "platform/render/RainEffect.h"
#include "platform/scene/Component.h"

namespace tb {

class SceneView;
struct CameraPose;

class RainView : public Component {
    TB_COMPONENT(RainView)
public:
    RainView() = default;
    // A copy takes the settings; it simulates and draws its own drops.
    RainView(const RainView& other);
    ~RainView() override;

    RainSettings settings;

    // Fades the rain in; StopRain lets the drops in the air finish falling.
    void StartRain();
    void StopRain();
    bool IsRaining() const { return effect_ && effect_->IsRaining(); }
    // The simulation (null before the first StartRain).
    const RainEffect* Effect() const { return effect_.get(); }
    // Where the rain falls for this camera: the ground point (y = 0) the
    // camera looks at, or 10 m ahead when it looks above the horizon.
    static glm::vec3 CameraTarget(const CameraPose& pose);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void AddPass();
    void RemovePass();

    std::unique_ptr<RainEffect> effect_;
    int pass_ = 0;  // the scene view's pass id while one is added
};

}  // namespace tb
