// A notice badge's gentle pulse (the storage and decoration badges): a soft
// breathing scale while the badge is shown, stopped when it is hidden.
#pragma once
#include "platform/scene/Component.h"

class BadgePulse : public tb::Component {
    TB_COMPONENT(BadgePulse)
public:
    static constexpr float kScale = 1.15f;
    static constexpr float kHalfPeriod = 0.6f;

    void OnEnable() override;
    void OnDisable() override;
};
