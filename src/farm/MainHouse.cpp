/*
 * Sends the avatar from the house's zone to the decoration room, gated by the current mission.
 * OnTriggerEnter either calls ChangeSceneDecor directly or counts the visit and lets a timer call
 * it, with leaving_ blocking further arrivals in both cases. Update shows or hides the ring, and
 * TweenRing scales it relative to the size that Start recorded.
 */
#include "farm/MainHouse.h"

#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"
#include "player/CameraOverview.h"
#include "player/PlayerController.h"
#include "rewards/AnalyticManager.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {
}

// leaving_ is left out too, so a copy made during a switch starts out ready for visitors.
MainHouse::MainHouse(const MainHouse& other)
    : Component(other), objCircle(other.objCircle), originScale(other.originScale) {}

void MainHouse::Start() {
    if (tb::GameObject* ring = objCircle.Get()) originScale = ring->transform().localScale();
}

// Paired with OnDisable, so a disabled house no longer receives camera requests.
void MainHouse::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::ViewCameraFollowName>(
        this, &MainHouse::ViewCameraFollowName);
}

void MainHouse::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::ViewCameraFollowName>(this,
                                                                            &MainHouse::ViewCameraFollowName);
}

// The mission is polled each frame, but SetActive is called only when the ring's state differs.
void MainHouse::Update() {
    if (tb::GameObject* ring = objCircle.Get()) {
        const bool shown = PlayerPrefSave::IdMissionCurrent() >= kMissionVisit;
        if (ring->activeSelf() != shown) ring->SetActive(shown);
    }
}


void MainHouse::OnTriggerEnter(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other) || leaving_) return;
    const int mission = PlayerPrefSave::IdMissionCurrent();
    if (mission < kMissionVisit) return;
    // Past mission 8 the room opens at once; only the mission itself takes the delayed path below.
    if (mission > kMissionVisit) {
        ChangeSceneDecor();
        return;
    }
    // The visit counts at once; the room follows a moment later, so the
    // player sees the task ticked off. One visit, one count: arriving again
    // during the delay changes nothing.
    leaving_ = true;
    EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{kMissionVisit, 1});
    pendingSwitch = engine().scheduler().Timer(*this, tb::Until::Destroyed, kDelaySeconds,
                                               [this] { ChangeSceneDecor(); });
}

void MainHouse::OnTriggerExit(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    TweenRing(1.0f);
}

void MainHouse::ChangeSceneDecor() {
    leaving_ = true;
    TweenRing(kRingGrow);
    GameStateManager::SceneDecoRoom(nullptr);
    AnalyticManager::LogEventOpen_Decor();
}

// The event carries just a name, so a house whose object is named differently ignores it.
void MainHouse::ViewCameraFollowName(const std::string& name) {
    if (name != gameObject().name()) return;
    if (CameraOverview* camera = CameraOverview::instance) camera->ViewTargetTutorial(transform());
}

// Scales from originScale and not from the current size, so repeated entries don't add up: a ring
// of scale 1 goes to 1.2 and back to 1. The old tween is stopped first, or both would drive the
// same scale.
void MainHouse::TweenRing(float factor) {
    tb::GameObject* ring = objCircle.Get();
    if (!ring) return;
    tb::KillTweensOf(ring->transform());
    tb::TweenScale(ring->transform(), originScale * factor, kRingSeconds);
}

void MainHouse::OnCloned(const tb::CloneMap& map) {
    map.Remap(objCircle);
}
