/*
 * Dresses a particle burst as a product and hands it over to a flying interface icon.
 * SetInfoProduct sets the look and remembers the id, which LateUpdate uses to choose the icon once
 * a particle nears its end. isSpawn limits this to one icon per activation, and OnEnable rearms it
 * for the next use.
 */
#include "effects/ParticleFlyUI.h"

#include "core/DataManager.h"
#include "effects/EffectManager.h"
#include "effects/ProductLook.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/view/ParticleEmitter.h"

void ParticleFlyUI::Awake() {
    if (!m_system) m_system = gameObject().GetComponent<tb::ParticleEmitter>();
}

void ParticleFlyUI::OnCloned(const tb::CloneMap& map) {
    map.Remap(m_system);
    map.Remap(m_tint);
}

void ParticleFlyUI::OnEnable() {
    isSpawn = false;
    // A switch-off timer pending from the last use must not end the new burst early.
    offLater_.Dispose();
}

void ParticleFlyUI::SetInfoProduct(int id) {
    idProduct = id;
    if (id == kGem) return;
    const ItemProduct* product = DataManager::instance ? DataManager::instance->Product(id) : nullptr;
    if (!product) return;
    if (tb::ParticleEmitter* pieces = m_system.Get()) {
        pieces->look = tb::ParticleLook::Model;
        pieces->modelName = product->obj;
    }
    if (tb::ParticleEmitter* shards = m_tint.Get()) {
        const glm::vec4 c = ProductColor(engine(), *product);
        // The shards keep the full colour for 70% of their life, then fade to transparent.
        shards->Settings().colorOverLife = {{0.0f, c}, {0.7f, c}, {1.0f, glm::vec4(glm::vec3(c), 0.0f)}};
    }
}

void ParticleFlyUI::LateUpdate() {
    tb::ParticleEmitter* emitter = m_system.Get();
    if (isSpawn || !emitter || !emitter->IsAlive()) return;
    for (const tb::Particle& p : emitter->System().Particles()) {
        if (p.RemainingLifetime() >= kDyingSeconds) continue;
        isSpawn = true;
        // Particles are simulated in world space already.
        if (EffectManager* fx = EffectManager::instance) {
            if (idProduct == kGem) {
                fx->SpawnFxGemOnUI(p.position);
            } else {
                fx->SpawnFxProductOnUI(p.position, idProduct);
            }
        }
        tb::GameObject* self = &gameObject();
        // The delay lets the remaining particles play on, and the timer is bound to this object
        // being active.
        offLater_ = engine().scheduler().Timer(*this, tb::Until::Inactive, 1.0, [self] { self->SetActive(false); });
        break;
    }
}
