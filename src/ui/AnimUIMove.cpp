/*
 * Plays a slide at each OnEnable and settles it early in OnDisable if it is still running.
 */
#include "ui/AnimUIMove.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

void AnimUIMove::OnEnable() {
    auto* rect = gameObject().GetComponent<tb::RectTransform>();
    if (!rect) return;
    move_.Kill();
    rect->SetAnchoredPosition(posFrom);
    move_ = tb::TweenVec2(*rect, &tb::RectTransform::anchoredPosition, &tb::RectTransform::SetAnchoredPosition, posTo,
                          timeMove)
                .SetEase(ease);
}

// Hidden before it arrived, it is put where it was going.
void AnimUIMove::OnDisable() {
    // Once the slide has arrived there is nothing to settle, so a position set since then is kept.
    if (!move_.IsActive()) return;
    move_.Kill();
    if (auto* rect = gameObject().GetComponent<tb::RectTransform>()) rect->SetAnchoredPosition(posTo);
}
