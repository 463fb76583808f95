// Plays a chosen effect when the pointer is released over the button on
// the same object (a tap that counts as a click).
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Button;
}

class SoundClick : public tb::Component {
    TB_COMPONENT(SoundClick)
public:
    static constexpr int kClickSound = 2;

    int idSound = kClickSound;  // the effect index to play

    void OnEnable() override;
    void OnDisable() override;

private:
    tb::Handle<tb::Button> button_;
    int handler_ = 0;
};
