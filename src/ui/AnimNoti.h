// A notice badge's hop: while the badge is shown, every 5 to 10 s (drawn
// once per showing) it waits 0.3 to 0.7 s, hops 5 units up in 0.3 s, wobbles
// for 0.3 s, then stands straight and drops back in 0.3 s. Each showing
// starts from the position it had when it first started.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/time/Scheduler.h"
#include "platform/tween/Tween.h"

class AnimNoti : public tb::Component {
    TB_COMPONENT(AnimNoti)
public:
    static constexpr float kMinEvery = 5.0f, kMaxEvery = 10.0f;
    static constexpr float kMinDelay = 0.3f, kMaxDelay = 0.7f;
    static constexpr float kHop = 5.0f, kStepTime = 0.3f;

    glm::vec3 posOrigin{0.0f};
    bool isSetPos = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap&) override;

    // Seconds between hops for this showing; hops made so far.
    float every() const { return every_; }
    int hops() const { return hops_; }

private:
    void Begin();
    void Hop();
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    tb::Tween PositionTween(const glm::vec3& to, float seconds);

    bool started_ = false;
    float every_ = 0.0f;
    int hops_ = 0;
    tb::Subscription tick_;
    tb::Tween hop_;
};
