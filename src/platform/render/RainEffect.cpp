// Rain simulation: each drop falls to the ground plane under the centre and
// is sent back up while the rain lasts.
#include "platform/render/RainEffect.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace tb {

RainEffect::RainEffect(RainSettings settings, uint64_t seed) : settings_(settings), random_(seed) {
    drops_.resize(static_cast<size_t>(std::max(0, settings_.dropCount)));
    if (settings_.splashSeconds > 0.0f) splashes_.resize(static_cast<size_t>(std::max(0, settings_.splashCount)));
}

void RainEffect::Start() { raining_ = true; }
void RainEffect::Stop() { raining_ = false; }

bool RainEffect::IsVisible() const {
    return raining_ || std::any_of(drops_.begin(), drops_.end(), [](const RainDrop& d) { return d.alive; }) ||
           std::any_of(splashes_.begin(), splashes_.end(), [](const RainSplash& s) { return s.age >= 0.0f; });
}

glm::vec3 RainEffect::Velocity() const { return glm::vec3(0.0f, -settings_.speed, 0.0f) + settings_.wind; }

void RainEffect::Respawn(RainDrop& d, const glm::vec3& center, bool anywhere) {
    float a = random_.Value() * glm::two_pi<float>();
    float r = std::sqrt(random_.Value()) * settings_.radius;
    float h = anywhere ? random_.Range(0.0f, settings_.height) : settings_.height + random_.Range(0.0f, 2.0f);
    // Start upwind so that the drops land around the centre.
    glm::vec3 v = Velocity();
    float fall = h / settings_.speed;
    d.position = center + glm::vec3(std::cos(a) * r, h, std::sin(a) * r) - glm::vec3(v.x, 0, v.z) * fall;
    d.alive = true;
}

void RainEffect::Update(float dt, const glm::vec3& center) {
    if (dt <= 0.0f) return;
    float target = raining_ ? 1.0f : 0.0f;
    float step = dt / std::max(0.01f, settings_.fadeSeconds);
    strength_ = strength_ < target ? std::min(target, strength_ + step) : std::max(target, strength_ - step);
    const size_t wanted = static_cast<size_t>(std::lround(strength_ * static_cast<float>(drops_.size())));
    const glm::vec3 v = Velocity();
    for (RainSplash& splash : splashes_) {
        if (splash.age < 0.0f) continue;
        splash.age += dt;
        if (splash.age >= settings_.splashSeconds) splash.age = -1.0f;
    }
    for (size_t i = 0; i < drops_.size(); ++i) {
        RainDrop& d = drops_[i];
        if (d.alive) {
            d.position += v * dt;
            if (d.position.y < center.y) {
                d.alive = false;
                // Oldest splash first: a full ring buffer recycles the one that has faded most.
                if (!splashes_.empty()) {
                    const glm::vec3 landed(d.position.x, center.y, d.position.z);
                    splashes_[nextSplash_] = {landed, 0.0f};
                    nextSplash_ = (nextSplash_ + 1) % splashes_.size();
                }
            }
        }
        // Drops in use are the first `wanted`; while the rain builds up a new
        // drop may start anywhere in the column so it does not arrive as a sheet.
        if (!d.alive && raining_ && i < wanted) Respawn(d, center, strength_ < 1.0f);
    }
}

}  // namespace tb
