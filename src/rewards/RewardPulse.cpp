/*
 * Two small helpers that take handles and do nothing when the object they need is gone.
 */
#include "rewards/RewardPulse.h"

#include "platform/tween/Tweens.h"
#include "ui/BaseUI.h"

void PulseOnce(const tb::Handle<tb::GameObject>& target, std::function<void()> onShrink) {
    tb::GameObject* o = target.Get();
    if (!o) return;
    // The callback captures the handle, not the pointer, and looks the target up again after the
    // half second of growth.
    tb::TweenScale(o->transform(), 1.1f, 0.5f).SetEase(tb::Ease::OutBounce).OnComplete([target, onShrink] {
        if (onShrink) onShrink();
        if (tb::GameObject* g = target.Get()) tb::TweenScale(g->transform(), 1.0f, 0.5f);
    });
}

void SwitchPage(const tb::Handle<BaseUI>& from, const tb::Handle<BaseUI>& to) {
    BaseUI* next = to.Get();
    // Checked before hiding anything, so a missing page leaves the current one open.
    if (!next) return;
    if (BaseUI* current = from.Get()) current->HidePopup(false);
    next->ShowPopup(false);
}
