// The one show and hide behaviour of every panel: a panel group whose
// opacity and input switch together, an optional fade, an elastic scale-in
// of the popup body, a vertical slide, open and close sounds, callback
// lists run on every show and hide, and an optional auto-hide two seconds
// after each show. Which panel sets which flag is scene data.
#pragma once
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"
#include "platform/ui/UiEvent.h"

namespace tb {
class CanvasGroup;
}

class BaseUI : public tb::Component {
    TB_COMPONENT(BaseUI)
public:
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr double kAutoHideSeconds = 2.0;
    static constexpr int kSoundOpen = 4;
    static constexpr int kSoundClose = 3;

    tb::Handle<tb::CanvasGroup> canvasGroup;  // on the same object; added when missing
    bool isShow = false;                      // shown when the panel starts
    bool isAutoHide = false;                  // hide again 2 s after each show
    bool soundOpen = false;                   // sound 4 on show
    bool soundClose = false;                  // sound 3 on hide
    tb::Handle<tb::GameObject> PopupShow;     // body that scales in on show
    std::vector<tb::UiEvent> eventShow;       // run on every show, in order
    std::vector<tb::UiEvent> eventHide;       // run on every hide, in order
    tb::Subscription autoHideRoutine;         // the pending auto-hide
    glm::vec3 originScalePopup{1.0f};         // PopupShow's scale when the panel first ran
    tb::Handle<tb::GameObject> popupSlide;    // body that slides vertically on show
    float fromY = 0.0f;                       // anchored Y where the slide starts
    float toY = 0.0f;                         // and where it ends
    bool closeOnEscape = false;               // Escape (a controller's B) hides it when it is the newest shown

    // `smooth` fades over half a second; otherwise the change is at once.
    void ShowPopup(bool smooth);
    void HidePopup(bool smooth);
    // Shown (opacity 1 or fading in, input on) since the last show or hide.
    bool IsShown() const { return shown_; }
    // The frame of the last show (larger is newer).
    int64_t showFrame() const { return showFrame_; }

    void Awake() override;
    void Start() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void FadeTo(float alpha, bool smooth);
    bool shown_ = false;
    int64_t showFrame_ = -1;
};
