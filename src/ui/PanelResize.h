// Narrows a panel on wide screens: one second after it starts (once the
// canvas has measured the screen), a landscape screen anchors the panel at
// the bottom centre and makes it 1100 wide, keeping its height.
#pragma once
#include "platform/scene/Component.h"

class PanelResize : public tb::Component {
    TB_COMPONENT(PanelResize)
public:
    static constexpr float kWideWidth = 1100.0f;

    void Start() override;

private:
    void Resize();
};
