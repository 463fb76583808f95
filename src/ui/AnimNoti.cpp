#include "ui/AnimNoti.h"

#include "platform/base/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

// Interface badges move by their anchored position; anything else by its
// local position.
glm::vec3 AnimNoti::Position() const {
    if (const auto* rt = gameObject().GetComponent<tb::RectTransform>()) return glm::vec3(rt->anchoredPosition(), 0.0f);
    return gameObject().transform().localPosition();
}

void AnimNoti::SetPosition(const glm::vec3& p) {
    if (auto* rt = gameObject().GetComponent<tb::RectTransform>()) {
        rt->SetAnchoredPosition(glm::vec2(p));
        return;
    }
    transform().SetLocalPosition(p);
}

tb::Tween AnimNoti::PositionTween(const glm::vec3& to, float seconds) {
    if (auto* rt = gameObject().GetComponent<tb::RectTransform>())
        return tb::TweenVec2(*rt, &tb::RectTransform::anchoredPosition, &tb::RectTransform::SetAnchoredPosition,
                             glm::vec2(to), seconds);
    return tb::TweenLocalMove(transform(), to, seconds);
}

void AnimNoti::Start() {
    started_ = true;
    if (!isSetPos) {
        posOrigin = Position();
        isSetPos = true;
    }
    Begin();
}

// The first showing begins at Start, once the layout has placed the badge;
// later showings at once.
void AnimNoti::OnEnable() {
    if (started_) Begin();
}

void AnimNoti::Begin() {
    hop_.Kill();
    SetPosition(posOrigin);
    transform().SetLocalEulerAngles(glm::vec3(0.0f));
    every_ = engine().random().Range(kMinEvery, kMaxEvery);
    tick_ = engine().scheduler().Interval(*this, tb::Until::Inactive, every_, [this] { Hop(); });
}

void AnimNoti::Hop() {
    ++hops_;
    const float delay = engine().random().Range(kMinDelay, kMaxDelay);
    hop_.Kill();
    hop_ = tb::TweenSequence(*this);
    hop_.AppendInterval(delay)
        .Append(PositionTween(posOrigin + glm::vec3(0.0f, kHop, 0.0f), kStepTime))
        .Append(tb::TweenShakeRotation(transform(), kStepTime, glm::vec3(0.0f, 0.0f, 90.0f), 10, 90.0f, true))
        .AppendCallback([this] { transform().SetLocalEulerAngles(glm::vec3(0.0f)); })
        .Append(PositionTween(posOrigin, kStepTime));
}

// Hidden mid-hop, the badge is put straight back where it belongs.
void AnimNoti::OnDisable() {
    tick_.Dispose();
    if (!isSetPos) return;
    hop_.Kill();
    SetPosition(posOrigin);
    transform().SetLocalEulerAngles(glm::vec3(0.0f));
}

void AnimNoti::OnCloned(const tb::CloneMap&) {
    started_ = false;
    tick_ = {};
    hop_ = tb::Tween();
}
