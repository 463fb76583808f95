// The round settings button: opens the settings popup (with its fade and
// scale-in). It sits on the start scene's canvas beside the heads-up display,
// so it stays in reach in every scene.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
namespace tb {
class Button;
}

class BtnSetting : public tb::Component {
    TB_COMPONENT(BtnSetting)
public:
    tb::Handle<BaseUI> popup;  // the settings popup

    void Open();

    void OnEnable() override;
    void OnDisable() override;

private:
    tb::Handle<tb::Button> button_;
    int handler_ = 0;
};
