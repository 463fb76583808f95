#include "ui/AnimButton.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"

void AnimButton::TakeOrigin() {
    if (hasOrigin_) return;
    originScale = transform().localScale();
    hasOrigin_ = true;
}

void AnimButton::Start() {
    TakeOrigin();
    tb::Button* button = gameObject().GetComponent<tb::Button>();
    if (!button || hook_ != 0) return;
    button_ = button;
    hook_ = button->onClickFeedback.Add([this] { Squash(); });
}

void AnimButton::Squash() {
    TakeOrigin();
    tb::Transform& t = transform();
    squash_.Kill();
    t.SetLocalScale(originScale);
    squash_ = tb::TweenSequence(*this);
    squash_.Append(tb::TweenScale(t, originScale * kSquash, kHalfTime)).Append(tb::TweenScale(t, originScale, kHalfTime));
}

// A panel closing mid-squash leaves the button at its own size.
void AnimButton::OnDisable() {
    if (!hasOrigin_ || !squash_.IsActive()) return;
    squash_.Kill();
    transform().SetLocalScale(originScale);
}

void AnimButton::OnDestroy() {
    if (tb::Button* button = button_.Get()) button->onClickFeedback.Remove(hook_);
    hook_ = 0;
}

// A copy hooks its own button when it starts.
void AnimButton::OnCloned(const tb::CloneMap&) {
    button_.Reset();
    hook_ = 0;
    squash_ = tb::Tween();
}
