// A "look at me" bounce: while the object is active, every r seconds (r
// drawn once per activation between minTime and maxTime) it grows to 1.2
// times its size in 0.5 s with a bounce and shrinks back in 0.3 s.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/time/Scheduler.h"
#include "platform/tween/Tween.h"

class AnimScaleLoop : public tb::Component {
    TB_COMPONENT(AnimScaleLoop)
public:
    static constexpr float kGrow = 1.2f, kGrowTime = 0.5f, kBackTime = 0.3f;

    float minTime = 3.0f;
    float maxTime = 4.0f;
    glm::vec3 originScale{0.0f};  // zero: the object's scale when it wakes

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap&) override;

    float every() const { return every_; }
    int bounces() const { return bounces_; }

private:
    void Bounce();
    float every_ = 0.0f;
    int bounces_ = 0;
    tb::Subscription tick_;
    tb::Tween bounce_;
};
