/*
 * The chest's body moves by tweens between a resting pose, stored in Awake, and a raised or grown
 * one. A scheduler tick starts the hops; the trigger zone stops them on entry and restarts them on
 * exit, with playerInside keeping the two events paired. Anim and Hide are the entry points for
 * the manager that shows and removes the chest.
 */
#include "rewards/ChestOnMap.h"

#include "core/EventDispatcher.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

constexpr const char* kPlayerTag = "MainPlayer";
// The hop's height: our chest is 0.8 m wide, so a hop of about its own
// height reads as a hop, not a leap.
constexpr float kHopHeight = 0.6f;
constexpr float kGrow = 1.15f;

}  // namespace

void ChestOnMap::Awake() {
    if (!chest) {
        if (tb::GameObject* body = gameObject().Find("Chest")) chest = body;
    }
    if (!chestLid)
        if (tb::GameObject* body = chest.Get()) chestLid = body->GetComponent<tb::Animator>();
    // The resting pose has to be read before any tween runs, because every movement returns to
    // these values.
    if (tb::GameObject* body = chest.Get()) {
        originPos = body->transform().localPosition();
        originScale = body->transform().localScale();
        originAngle = body->transform().localEulerAngles();
    }
}

void ChestOnMap::Anim() {
    // Drops a running tick first, so repeated calls never double the hops.
    disposable.Dispose();
    disposable = engine().scheduler().Interval(*this, tb::Until::Destroyed, kHopSeconds, [this] { Hop(); });
}

void ChestOnMap::Hop() {
    tb::GameObject* body = chest.Get();
    if (!body) return;
    tb::Transform& t = body->transform();
    // The callbacks take a handle and copies of the pose, not the body reference or this, since
    // either object may be gone when a tween completes.
    const tb::Handle<tb::GameObject> h = chest;
    const glm::vec3 pos = originPos, scale = originScale, angle = originAngle;
    // Up in 0.5 seconds and down in 0.3, so the move is over long before the next hop five seconds
    // later.
    tb::TweenLocalMove(t, originPos + glm::vec3(0.0f, kHopHeight, 0.0f), 0.5f).OnComplete([h, pos] {
        if (tb::GameObject* o = h.Get()) tb::TweenLocalMove(o->transform(), pos, 0.3f);
    });
    tb::TweenScale(t, originScale * kGrow, 0.5f).SetEase(tb::Ease::OutBounce).OnComplete([h, scale] {
        if (tb::GameObject* o = h.Get()) tb::TweenScale(o->transform(), scale, 0.3f);
    });
    tb::TweenShakeRotation(t, 0.5f, 10.0f, 10, 20.0f, true).SetDelay(0.2f).OnComplete([h, angle] {
        // Sets the exact angle again, so leftovers of the shake cannot add up over many hops.
        if (tb::GameObject* o = h.Get()) o->transform().SetLocalEulerAngles(angle);
    });
}

// A killed tween can leave the body in mid-air or tilted, so Hide and OnTriggerEnter put the pose
// back afterwards.
void ChestOnMap::StopBody() {
    if (tb::GameObject* body = chest.Get()) tb::KillTweensOf(body->transform());
}

void ChestOnMap::SetLid(bool open) {
    if (tb::Animator* lid = chestLid.Get()) lid->SetBool(kLidOpen, open);
}

void ChestOnMap::Hide() {
    // The tick goes before the tweens, so no new hop can follow the stop.
    disposable.Dispose();
    StopBody();
    SetLid(false);
    // A chest that goes while the avatar stands at it takes its offer along.
    if (playerInside) EventDispatcher::Instance().PostEvent<EventID::OnHideRewardGem>(&transform());
    // With the flag cleared, a later exit event is ignored; it would otherwise restart the hopping
    // and post the hide event twice.
    playerInside = false;
    if (tb::GameObject* body = chest.Get()) {
        body->transform().SetLocalPosition(originPos);
        body->transform().SetLocalEulerAngles(originAngle);
        tb::TweenScale(body->transform(), originScale, 0.3f);
    }
}

void ChestOnMap::OnTriggerEnter(tb::Collider& other) {
    // A second enter event while the avatar is already inside must not open the offer again.
    if (!other.gameObject().CompareTag(kPlayerTag) || playerInside) return;
    playerInside = true;
    SetLid(true);
    EventDispatcher::Instance().PostEvent<EventID::OnRewardGem>(&transform());
    disposable.Dispose();
    StopBody();
    if (tb::GameObject* body = chest.Get()) {
        body->transform().SetLocalEulerAngles(originAngle);
        body->transform().SetLocalPosition(originPos);
        tb::TweenScale(body->transform(), originScale * kGrow, 0.5f);
    }
}

void ChestOnMap::OnTriggerExit(tb::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag) || !playerInside) return;
    playerInside = false;
    StopBody();
    SetLid(false);
    // Entry already restored position and angle and stopped the hopping, so only the scale has to
    // shrink back from 1.15 times its size.
    if (tb::GameObject* body = chest.Get()) tb::TweenScale(body->transform(), originScale, 0.3f);
    Anim();
    EventDispatcher::Instance().PostEvent<EventID::OnHideRewardGem>(&transform());
}

void ChestOnMap::OnCloned(const tb::CloneMap& map) {
    map.Remap(chestLid);
    map.Remap(chest);
}
