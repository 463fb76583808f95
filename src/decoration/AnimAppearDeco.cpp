/*
 * Replays a drop-and-bounce entrance on each enable. Awake saves the resting position that Play
 * works from, so it has to run before the first Play; OnDisable stops the tween and the pending
 * effect timer.
 */
#include "decoration/AnimAppearDeco.h"

#include "effects/EffectManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"

void AnimAppearDeco::Awake() { posOrigin = gameObject().transform().localPosition(); }

void AnimAppearDeco::OnEnable() { Play(); }

void AnimAppearDeco::OnDisable() {
    fx_.Dispose();
    tb::KillTweensOf(gameObject().transform());
}

void AnimAppearDeco::Play() {
    tb::Transform& t = gameObject().transform();
    // Play can interrupt an earlier drop, whose tween and timer would otherwise go on alongside
    // the new ones.
    tb::KillTweensOf(t);
    fx_.Dispose();
    t.SetLocalPosition(posOrigin + glm::vec3(0.0f, kDropHeight, 0.0f));
    tb::TweenLocalMove(t, posOrigin, kDuration).SetEase(tb::Ease::OutBounce);
    // The sparkle goes where the piece lands, in the world.
    fx_ = engine().scheduler().Timer(*this, tb::Until::Inactive, kFxDelay, [this] {
        const tb::Transform& at = gameObject().transform();
        const tb::Transform* parent = at.parent();
        const glm::vec3 landing = parent ? parent->TransformPoint(posOrigin) : posOrigin;
        if (EffectManager::instance) EffectManager::instance->SpawnFx(kFxAppear, landing);
    });
}
