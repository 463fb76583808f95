// One-line notices ("Not enough gems!"): the label drifts from one point to
// another in a second and a half and fades out after the first second. A
// notice asked for while another drifts only changes the text.
#pragma once
#include <glm/vec4.hpp>

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Image;
class Text;
}  // namespace tb

class NotiManager : public tb::Component {
    TB_COMPONENT(NotiManager)
public:
    static NotiManager* instance;

    static constexpr float kDriftSeconds = 1.5f;
    static constexpr float kFadeDelay = 1.0f;
    static constexpr float kFadeSeconds = 0.4f;

    tb::Handle<tb::Text> txtDes;          // the notice label
    tb::Handle<tb::GameObject> posFrom;   // where the drift starts
    tb::Handle<tb::GameObject> posTo;     // and where it ends
    bool isShowNoti = false;              // a notice is drifting
    // The backing the label sits on (optional): it drifts with the label
    // and fades with it, keeping its own opacity as the label's full one.
    tb::Handle<tb::Image> panel;

    void ShowNoti(const std::string& _noti);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void SetLabelAlpha(float alpha);
    tb::GameObject* Mover() const;
    float panelAlpha_ = 1.0f;
};
