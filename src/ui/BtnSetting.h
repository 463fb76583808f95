// The round settings button: opens the settings popup (with its fade and
// scale-in). The heads-up display will carry it; until then it sits on the
// start scene's canvas.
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
