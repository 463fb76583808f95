// A panel or button that slides into place whenever it is shown: its
// anchored position jumps to posFrom and eases to posTo in timeMove seconds.
#pragma once
#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

class AnimUIMove : public tb::Component {
    TB_COMPONENT(AnimUIMove)
public:
    glm::vec2 posFrom{0.0f};
    glm::vec2 posTo{0.0f};
    float timeMove = 0.3f;
    tb::Ease ease = tb::Ease::Default;

    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap&) override { move_ = tb::Tween(); }

private:
    tb::Tween move_;
};
