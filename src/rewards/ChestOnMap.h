// The map chest itself: its trigger zone and its body. While out it hops
// every five seconds; when the avatar walks in, the lid opens, the body
// grows a little and the gem offer opens (OnRewardGem); walking out closes
// the lid and the offer (OnHideRewardGem) and the hopping starts again.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace tb {
class Animator;
}

class ChestOnMap : public tb::Component {
    TB_COMPONENT(ChestOnMap)
public:
    static constexpr double kHopSeconds = 5.0;
    static constexpr const char* kLidOpen = "open";  // the chest animation's lid switch

    tb::Handle<tb::Animator> chestLid;   // opens the lid (the model's lid part)
    tb::Handle<tb::GameObject> chest;    // the body that hops
    glm::vec3 originPos{0.0f}, originScale{1.0f}, originAngle{0.0f};
    tb::Subscription disposable;         // the hop tick
    bool playerInside = false;

    void Anim();
    void Hide();

    void Awake() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void Hop();
    void StopBody();
    void SetLid(bool open);
};
