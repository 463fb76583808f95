// The mini-map button of the heads-up display. Opening the map only
// reports its use to analytics for now.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Button;
}

class UIMiniMap : public tb::Component {
    TB_COMPONENT(UIMiniMap)
public:
    void Open();

    // The button on the same object opens the map.
    void OnEnable() override;
    void OnDisable() override;

private:
    tb::Handle<tb::Button> button_;
    int handler_ = 0;
};
