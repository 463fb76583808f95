// The zone before the order board on the farm: the avatar walking in opens
// the board with the camera on it (OnShowUIOder); walking out closes it.
#pragma once
#include "platform/scene/Component.h"

namespace tb {
class Collider;
}

class OderBoardZone : public tb::Component {
    TB_COMPONENT(OderBoardZone)
public:
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;

private:
};
