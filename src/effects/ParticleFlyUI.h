// The particle flyer of a harvest burst: it gives the burst the look of a
// product (small copies of the product's model, shards in its colour) and,
// when the first particle is about to die, turns that particle into an
// interface icon flying to the heads-up display (the product to the
// storage badge, or a gem to the gem icon), then switches the burst off one
// second later.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace tb {
class ParticleEmitter;
}

class ParticleFlyUI : public tb::Component {
    TB_COMPONENT(ParticleFlyUI)
public:
    static constexpr int kGem = 1000;  // keeps the template's own look: gems
    static constexpr float kDyingSeconds = 0.1f;

    tb::Handle<tb::ParticleEmitter> m_system;  // its own emitter (the pieces)
    tb::Handle<tb::ParticleEmitter> m_tint;    // optional: shards tinted in the product's colour
    bool isSpawn = false;
    int idProduct = kGem;

    // The product shown by the particles (kGem: keep the template's look).
    void SetInfoProduct(int id);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    tb::Subscription offLater_;
};
