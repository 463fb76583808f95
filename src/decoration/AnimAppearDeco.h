// A decoration's entrance: each time it is switched on (placed in its slot)
// it drops from high above its resting place and bounces in over a second;
// a sparkle bursts where it lands shortly before it settles.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/time/Scheduler.h"

class AnimAppearDeco : public tb::Component {
    TB_COMPONENT(AnimAppearDeco)
public:
    static constexpr float kDropHeight = 20.0f;  // metres above its place
    static constexpr float kDuration = 1.0f;
    static constexpr double kFxDelay = 0.8;
    static constexpr int kFxAppear = 0;

    glm::vec3 posOrigin{0.0f};  // local position when created: where it rests

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Starts the drop again from the top (after the copy was placed).
    void Play();

private:
    tb::Subscription fx_;
};
