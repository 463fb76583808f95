// A button's squash on every click: down to 0.8 of its size in 0.1 s and
// back in 0.1 s. It listens to the button's feedback list, so a screen that
// re-binds the button's onClick keeps the motion.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/tween/Tween.h"

namespace tb {
class Button;
}

class AnimButton : public tb::Component {
    TB_COMPONENT(AnimButton)
public:
    static constexpr float kSquash = 0.8f;
    static constexpr float kHalfTime = 0.1f;

    glm::vec3 originScale{1.0f};  // taken when it starts

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap&) override;

    // One squash (a click in progress starts over from the origin).
    void Squash();

private:
    void TakeOrigin();
    bool hasOrigin_ = false;
    tb::Handle<tb::Button> button_;
    int hook_ = 0;
    tb::Tween squash_;
};
