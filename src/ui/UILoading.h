// The loading popup shown while a play scene loads. Its bar is paced by
// frames, not by the real load: it always counts 1% to 100% over 100 steps
// of at least a frame each, holds the full bar for at least a frame, then
// waits for the load to finish, then closes and tells the game
// (OnAnimationEndLoading). The logo pulses meanwhile.
// The state lives in plain fields (popupShown, txtProgress, imgFill) and is
// pushed to the widgets bound below whenever it changes.
#pragma once
#include <string>

#include <glm/vec3.hpp>

#include "core/EventID.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Image;
class Routine;
class Text;
}  // namespace tb

class UILoading : public tb::Component {
    TB_COMPONENT(UILoading)
public:
    // The view: shown flag, the logo, the percentage label and the bar fill.
    bool popupShown = false;
    tb::Handle<tb::GameObject> logo;
    std::string txtProgress;
    float imgFill = 0.0f;

    // The widgets: the popup on the same object (found when it first runs,
    // shown and hidden without a fade), the percentage label and the bar's fill.
    tb::Handle<BaseUI> popup;
    tb::Handle<tb::Text> labelProgress;
    tb::Handle<tb::Image> barFill;

    bool loadComplete = true;
    float valueLoad = 0.0f;
    tb::Subscription disposable;
    glm::vec3 originScaleLogo{1.0f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    void OnShowLoading(const MessageUILoading& message);

private:
    tb::Routine Progress();
    void ShowPopup();
    void HidePopup();
    void PulseLogo();
    void ShowProgress();
};
