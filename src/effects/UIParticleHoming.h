// An interface particle emitter whose particles home onto a target: a
// handful of coins (or stars, or gems) bursts out from a point of the
// canvas, drifts for a moment and then streams into the heads-up display
// icon, which pulses as they land. One component draws every particle as a
// sprite, so a release of 200 costs one object, not 200.
#pragma once
#include <glm/vec2.hpp>

#include <string>
#include <vector>

#include "platform/base/Random.h"
#include "platform/scene/Object.h"
#include "platform/ui/Graphic.h"

namespace tb {
class RectTransform;
}

class UIParticleHoming : public tb::Graphic {
    TB_COMPONENT(UIParticleHoming)
public:
    static constexpr int kMaxRelease = 200;  // most particles one release sends out

    UIParticleHoming() { raycastTarget = false; }

    std::string sprite;        // icon of every particle ("gold", "exp_star", "gem")
    float size = 72.0f;        // canvas units
    int maxParticles = 400;    // alive at once
    float maxLifetime = 3.0f;  // seconds; a particle that never lands goes anyway
    tb::Handle<tb::RectTransform> target;  // what they fly into; empty: targetPoint
    glm::vec2 targetPoint{0.0f};           // canvas point used without a target
    glm::vec2 origin{0.0f};                // canvas point they burst from

    // Sends out min(count, kMaxRelease) particles (fewer when too many are
    // alive); returns how many went.
    int Release(int count);
    int ParticleCount() const { return int(particles_.size()); }
    int Landed() const { return landed_; }  // particles that reached the target so far
    void Clear() { particles_.clear(); }

    void Update() override;
    void OnDisable() override;
    void AppendDraw(const tb::UiDrawContext& ctx, const tb::UiNodeInfo& node) override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    struct P {
        glm::vec2 position;
        glm::vec2 velocity;
        float age = 0.0f;
        float drift = 0.3f;  // seconds before it turns for home
        float scale = 1.0f;
    };
    glm::vec2 Goal() const;

    std::vector<P> particles_;
    tb::Random random_{0x5eed1e55u};
    int landed_ = 0;
    double lastPulse_ = -1.0;
};
