/*
 * Runs an endless yoyo between scale 1 and 1.15; it never finishes by itself, so both handlers
 * kill it and reset the scale.
 */
#include "ui/BadgePulse.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"

void BadgePulse::OnEnable() {
    tb::Transform& t = gameObject().transform();
    tb::KillTweensOf(t);
    t.SetLocalScale(glm::vec3(1.0f));
    tb::TweenScale(t, glm::vec3(kScale), kHalfPeriod).SetEase(tb::Ease::InOutSine).SetLoops(-1, tb::LoopType::Yoyo);
}

void BadgePulse::OnDisable() {
    tb::Transform& t = gameObject().transform();
    tb::KillTweensOf(t);
    t.SetLocalScale(glm::vec3(1.0f));
}
