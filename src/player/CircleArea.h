// The ground marker of a facility's zone: a flat ring that is invisible
// while the avatar is away and fades to opaque white in half a second when
// a "MainPlayer" collider enters the zone on this object (back out when it
// leaves). The marker is the child named "Circle" carrying a MeshRenderer
// (or, failing that, the first child that has one), found when it first
// runs.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class MeshRenderer;
}

class CircleArea : public tb::Component {
    TB_COMPONENT(CircleArea)
public:
    static constexpr float kFadeSeconds = 0.5f;

    tb::Handle<tb::GameObject> objCircle;

    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    tb::MeshRenderer* Marker() const;
    void FadeTo(float alpha);
};

// Adds a ring marker ("Circle", the zone_ring model, `diameter` metres
// across, just above the ground at `localPosition`) and a CircleArea to a
// zone object. The ring model is registered with the renderer when the
// model set has none.
CircleArea& AddCircleMarker(tb::GameObject& zone, glm::vec3 localPosition, float diameter);
