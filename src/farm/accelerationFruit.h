// A fallen fruit drops faster than gravity alone would make it: every frame
// 50 units per second squared more go into its downward speed, so a shaken
// fruit lands with a snap instead of floating down.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Rigidbody;
}

class accelerationFruit : public tb::Component {
    TB_COMPONENT(accelerationFruit)
public:
    static constexpr float kExtraFall = 50.0f;  // units per second squared, downwards

    tb::Handle<tb::Rigidbody> rigi;  // the fruit's body, taken when the fruit is created

    void Awake() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;
};
