/*
 * Runs a repeating grow-and-shrink from a scheduler interval that lives from OnEnable to
 * OnDisable, with each round measured from originScale.
 */
#include "ui/AnimScaleLoop.h"

#include <algorithm>

#include "platform/base/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"

void AnimScaleLoop::Awake() {
    if (originScale == glm::vec3(0.0f)) originScale = transform().localScale();
}

void AnimScaleLoop::OnEnable() {
    // The two bounds may be set in either order, and the period never drops below 0.1 s.
    const float lo = std::min(minTime, maxTime), hi = std::max(minTime, maxTime);
    every_ = std::max(0.1f, engine().random().Range(lo, hi));
    tick_ = engine().scheduler().Interval(*this, tb::Until::Inactive, every_, [this] { Bounce(); });
}

void AnimScaleLoop::Bounce() {
    ++bounces_;
    bounce_.Kill();
    // A round cut off part-way must not become the next one's starting size.
    transform().SetLocalScale(originScale);
    bounce_ = tb::TweenSequence(*this);
    bounce_.Append(tb::TweenScale(transform(), originScale * kGrow, kGrowTime).SetEase(tb::Ease::OutBounce))
        .Append(tb::TweenScale(transform(), originScale, kBackTime));
}

void AnimScaleLoop::OnDisable() {
    tick_.Dispose();
    if (!bounce_.IsActive()) return;
    bounce_.Kill();
    transform().SetLocalScale(originScale);
}

void AnimScaleLoop::OnCloned(const tb::CloneMap&) {
    tick_ = {};
    bounce_ = tb::Tween();
}
