/*
 * Ties a trigger zone to the storage popup through posted events. The saved level sets the house's
 * scale at start and on level-up, while the saved mission is polled each frame to show the ring.
 * Entering needs both conditions, and the ring's tweens work from the scale kept in Start.
 */
#include "farm/StorageHouse.h"

#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {
}

void StorageHouse::Start() {
    if (!posZoom) posZoom = &gameObject();
    // Kept as the base for each tween: a ring of scale 2 grows to 2.4 and returns to 2.
    if (tb::GameObject* ring = objCircle.Get()) originScale = ring->transform().localScale();
    OnLevelUp();
}

void StorageHouse::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnLevelUp>(this, &StorageHouse::OnLevelUp);
}

void StorageHouse::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnLevelUp>(this, &StorageHouse::OnLevelUp);
}

bool StorageHouse::IsStanding() const {
    return PlayerPrefSave::LevelCurrent() >= kLevelShown;
}

void StorageHouse::OnLevelUp() {
    // Scaling instead of deactivating keeps the component enabled, so its listener stays
    // registered and hears the level-up that raises the house.
    transform().SetLocalScale(IsStanding() ? glm::vec3(1.0f) : glm::vec3(0.0f));
}

void StorageHouse::Update() {
    if (tb::GameObject* ring = objCircle.Get()) {
        const bool shown = PlayerPrefSave::IdMissionCurrent() > kMissionAfter;
        if (ring->activeSelf() != shown) ring->SetActive(shown);
    }
}


void StorageHouse::OnTriggerEnter(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    // A house scaled to nothing keeps a point-sized zone: it still cannot be entered.
    if (!IsStanding() || PlayerPrefSave::IdMissionCurrent() <= kMissionAfter) return;
    playerInside = true;
    tb::GameObject* target = posZoom.Get();
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIStorage>(target ? &target->transform()
                                                                           : &transform());
    TweenRing(kRingGrow);
}

void StorageHouse::OnTriggerExit(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    playerInside = false;
    // Posted on each avatar exit, even when the entry was refused and no popup was asked for.
    EventDispatcher::Instance().PostEvent<EventID::OnHideUIStorage>();
    TweenRing(1.0f);
}

void StorageHouse::TweenRing(float factor) {
    tb::GameObject* ring = objCircle.Get();
    if (!ring) return;
    // A quick exit would otherwise leave the growing and shrinking tweens both driving the scale.
    tb::KillTweensOf(ring->transform());
    tb::TweenScale(ring->transform(), originScale * factor, kRingSeconds);
}

void StorageHouse::OnCloned(const tb::CloneMap& map) {
    map.Remap(posZoom);
    map.Remap(objCircle);
}
