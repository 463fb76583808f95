// Narrows a panel on wide screens: one second after it starts (once the
// canvas has measured the screen), a landscape screen anchors the panel at
// the bottom centre and makes it 1100 wide, keeping its height. When the
// screen later changes shape (a resize, full screen) the panel follows:
// narrowed on a wide screen, its own layout back on a tall one.
#pragma once
#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

class PanelResize : public tb::Component {
    TB_COMPONENT(PanelResize)
public:
    static constexpr float kWideWidth = 1100.0f;

    void Start() override;
    void Update() override;

private:
    void Resize();

    bool measured_ = false;  // the first second is over
    bool narrowed_ = false;
    glm::vec2 anchorMin_{0.0f}, anchorMax_{0.0f}, sizeDelta_{0.0f};  // the panel's own layout
};
