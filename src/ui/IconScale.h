// A pulse for the heads-up display's icons: when something lands on them
// (a flying product, a coin) they jump to 1.1 times their size and settle
// back in 0.2 s.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

class IconScale : public tb::Component {
    TB_COMPONENT(IconScale)
public:
    glm::vec3 originScale{1.0f};  // taken when it starts

    // One pulse.
    void Scale();
    int pulses() const { return pulses_; }

    void Start() override;

private:
    void TakeOrigin();
    bool hasOrigin_ = false;
    int pulses_ = 0;
};
