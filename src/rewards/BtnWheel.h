// The fortune wheel's button on the heads-up display: opens the wheel and
// shows, on a small pill, "Free" when the free spin is there or the wait
// until it is (refreshed every second).
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class Text;
class UiLayoutLoader;
}  // namespace tb

class BtnWheel : public tb::Component {
    TB_COMPONENT(BtnWheel)
public:
    tb::Handle<tb::Button> button;          // on the same object
    tb::Handle<tb::Text> txtCountdown;      // the pill's text
    tb::Handle<BaseUI> popup;               // the wheel, wired with the screens

    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    tb::Subscription tick_;
    int clickHandler_ = 0;
    tb::Handle<tb::Button> bound_;
};
