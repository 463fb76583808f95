#include "ui/KeyFocus.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "player/UILevelUp.h"
#include "rewards/AdOverlay.h"
#include "rewards/UIRewardGem.h"
#include "rewards/UIRewardGold.h"
#include "ui/BaseUI.h"
#include "ui/UIController.h"

namespace {

// Popups whose main button answers Space themselves: there A / Space keeps
// that meaning, so one press never does two things.
bool HasOwnSpaceKey(const tb::GameObject& popup) {
    return popup.GetComponent<UILevelUp>() || popup.GetComponent<UIRewardGold>() ||
           popup.GetComponent<UIRewardGem>();
}

}  // namespace

tb::FocusDirection KeyFocus::HeldDirection() const {
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    if (!input) return tb::FocusDirection::None;
    // The arrows and the d-pad (read as arrows), then the stick.
    if (input->GetKey(tb::Key::Up)) return tb::FocusDirection::Up;
    if (input->GetKey(tb::Key::Down)) return tb::FocusDirection::Down;
    if (input->GetKey(tb::Key::Left)) return tb::FocusDirection::Left;
    if (input->GetKey(tb::Key::Right)) return tb::FocusDirection::Right;
    const glm::vec2 s = input->Stick();
    if (std::max(std::abs(s.x), std::abs(s.y)) < kStickThreshold) return tb::FocusDirection::None;
    if (std::abs(s.x) > std::abs(s.y)) return s.x > 0 ? tb::FocusDirection::Right : tb::FocusDirection::Left;
    return s.y > 0 ? tb::FocusDirection::Up : tb::FocusDirection::Down;
}

void KeyFocus::Update() {
    tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    if (!input) return;
    tb::FocusNavigator& nav = ui->focus();
    // A video on screen takes every key.
    if (AdOverlay::VideoOnScreen(engine())) {
        nav.ringVisible = false;
        repeat_.Reset();
        return;
    }
    if (input->Pointer().pressed) nav.ringVisible = false;

    BaseUI* top = UIController::NewestEscapePopup(engine());
    tb::GameObject* popup = top ? &top->gameObject() : nullptr;
    // Escape / B that closed a popup this frame (UIController runs first)
    // leaves the heads-up display's focus as it was.
    const bool escapeClosedPopup = !popup && lastPopup_.Get() && input->GetKeyDown(tb::Key::Escape);
    lastPopup_ = popup;
    if (!popup) {
        if (input->GetKeyDown(tb::Key::Tab)) {
            hudFocus_ = !hudFocus_;
            nav.ringVisible = hudFocus_;
        } else if (hudFocus_ && input->GetKeyDown(tb::Key::Escape) && !escapeClosedPopup) {
            hudFocus_ = false;
        }
    }
    tb::GameObject* scope = popup ? popup : hudFocus_ ? &gameObject() : nullptr;
    if (scope != nav.scope()) retryFrames_ = kRetryFrames;
    nav.SetScope(scope);
    if (!scope) {
        nav.ringVisible = false;
        repeat_.Reset();
        return;
    }

    const tb::FocusDirection step = repeat_.Step(HeldDirection(), engine().time().deltaTime());
    const bool pressSpace = popup && !HasOwnSpaceKey(*popup) && input->GetKeyDown(tb::Key::Space);
    const bool press = input->GetKeyDown(tb::Key::Return) || pressSpace;
    if (!nav.ringVisible) {
        // The first key or controller press only shows where the focus is.
        if (step == tb::FocusDirection::None && !press) return;
        nav.ringVisible = true;
        if (!nav.focused())
            nav.FocusFirst();
        else
            nav.Validate();
        return;
    }
    // A popup still scaling in has no buttons on screen yet: try each frame
    // for a while, and again on every key.
    if (retryFrames_ > 0) --retryFrames_;
    if (!nav.focused()) {
        // A focus found now takes no key this frame.
        if (retryFrames_ > 0 || step != tb::FocusDirection::None || press) nav.FocusFirst();
        return;
    }
    // The check costs a raycast: every few frames, and on every key.
    if (step != tb::FocusDirection::None || press || ++sinceCheck_ >= kCheckEvery) {
        sinceCheck_ = 0;
        nav.Validate();
    }
    if (step != tb::FocusDirection::None) nav.Move(step);
    if (press) nav.Press();
}
