// The storage house on the farm: walking into its zone opens the storage
// popup (OnShowUIStorage, with the point the camera frames), walking out
// closes it (OnHideUIStorage). The house only stands from level 3 on: below
// it is scaled to nothing, so it is neither seen nor entered. Its ring
// marker on the ground shows once the tutorial is over (IdMissionCurrent
// above 8) and grows slightly while the avatar stands in the zone.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Collider;
class Transform;
}  // namespace tb

class StorageHouse : public tb::Component {
    TB_COMPONENT(StorageHouse)
public:
    static constexpr int kLevelShown = 3;     // the house stands from this level on
    static constexpr int kMissionAfter = 8;   // the zone acts above this mission
    static constexpr float kRingGrow = 1.2f;  // ring scale while the avatar is in
    static constexpr float kRingSeconds = 0.2f;

    tb::Handle<tb::GameObject> posZoom;    // where the camera looks while the popup is open; empty: the house
    tb::Handle<tb::GameObject> objCircle;  // the ring marker
    glm::vec3 originScale{1.0f};           // the ring's scale when the house first ran

    bool IsStanding() const;  // the level rule lets the house be seen and entered
    bool playerInside = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnCloned(const tb::CloneMap& map) override;

    // The level rule (at start and on every level-up).
    void OnLevelUp();

private:
    void TweenRing(float factor);
};
