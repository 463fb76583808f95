/*
 * Moves one button between a pulsing offer, a countdown and a hidden rest, driven by the seconds
 * its subclass passes to OnTimeChanged. OnEnable registers for the boost's event through Listen
 * and starts the pulse; OnDisable undoes both but leaves the rest timer running. isStartCount
 * marks a running countdown and resting_ marks the rest.
 */
#include "ui/BoostButton.h"

#include <fmt/format.h>

#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseUI.h"

void BoostButton::Awake() {
    if (!btnRain) btnRain = gameObject().GetComponent<tb::Button>();
    pulsePeriod = engine().random().Range(kPulseMinPeriod, kPulseMaxPeriod);
}

void BoostButton::OnEnable() {
    Listen(true);
    if (tb::Button* b = btnRain.Get()) {
        // Remembers which button got the handler, so OnDisable removes it from that one even if
        // btnRain has changed.
        clicked_ = btnRain;
        clickHandler_ = b->onClick.Add([this] { Open(); });
    }
    // A boost that ended while the button was out of sight (another scene,
    // a hidden group) must not leave it stuck with an old badge.
    if (isStartCount && SavedSeconds() <= 0.0f) {
        isStartCount = false;
        ShowCounting(false);
    }
    StartPulse();
}

void BoostButton::OnDisable() {
    Listen(false);
    if (tb::Button* b = clicked_.Get()) b->onClick.Remove(clickHandler_);
    clicked_.Reset();
    clickHandler_ = 0;
    disposable.Dispose();
    if (tb::Button* b = btnRain.Get()) {
        tb::KillTweensOf(b->gameObject().transform());
        b->gameObject().transform().SetLocalScale(glm::vec3(1.0f));
    }
}

void BoostButton::OnCloned(const tb::CloneMap& map) {
    map.Remap(btnRain);
    map.Remap(countdown);
    map.Remap(txtCountdown);
    map.Remap(offer);
    // The source's timers and click handler call back into the source, so the copy starts with
    // none of them.
    disposable = {};
    back_ = {};
    resting_ = false;
    clicked_.Reset();
    clickHandler_ = 0;
}

void BoostButton::Open() {
    if (BaseUI* popup = offer.Get()) popup->ShowPopup(true);
}

void BoostButton::OnTimeChanged(float seconds) {
    if (seconds > 0.0f) {
        if (!isStartCount) ShowCounting(true);
        isStartCount = true;
        // The fraction is cut off: 12.7 shows as 12s, and the last part of a second as 0s.
        if (tb::Text* t = txtCountdown.Get()) t->text = fmt::format("{}s", int(seconds));
        return;
    }
    ShowCounting(false);
    // Read before the flag is cleared, so only the first zero after a countdown starts a rest;
    // further zeros stop at the return below.
    const bool justEnded = isStartCount;
    isStartCount = false;
    if (!justEnded) return;
    // A rest out of sight before the next offer; the return (bound to this
    // button's lifetime, as it runs while the button is hidden) shows it
    // again and starts the pulse again.
    back_.Dispose();
    // Set before the button is hidden, so whoever asks IsResting during that change already gets
    // true.
    resting_ = true;
    back_ = engine().scheduler().Timer(*this, tb::Until::Destroyed, kHiddenAfterBoost, [this] {
        resting_ = false;
        if (tb::Button* b = btnRain.Get()) b->gameObject().SetActive(true);
        if (isActiveAndEnabled()) StartPulse();
    });
    if (tb::Button* b = btnRain.Get()) b->gameObject().SetActive(false);
}

void BoostButton::ShowCounting(bool counting) {
    if (tb::Button* b = btnRain.Get()) b->interactable = !counting;
    if (tb::GameObject* badge = countdown.Get()) badge->SetActive(counting);
}

void BoostButton::StartPulse() {
    // OnEnable and the end of the rest can both come here for the same return, and two timers
    // would pulse twice as often.
    disposable.Dispose();
    if (pulsePeriod <= 0.0f) return;
    disposable = engine().scheduler().Interval(*this, tb::Until::Inactive, pulsePeriod, [this] { Pulse(); });
}

void BoostButton::Pulse() {
    // The first tick during a countdown ends the timer; StartPulse sets up a new one later.
    if (isStartCount) {
        disposable.Dispose();
        return;
    }
    tb::Button* b = btnRain.Get();
    if (!b) return;
    tb::Transform& t = b->gameObject().transform();
    tb::KillTweensOf(t);
    tb::TweenScale(t, glm::vec3(kPulseScale), kPulseUpSeconds).SetEase(tb::Ease::OutBounce).OnComplete([&t] {
        tb::TweenScale(t, glm::vec3(1.0f), kPulseBackSeconds);
    });
}
