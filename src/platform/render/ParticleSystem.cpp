// CPU particle simulation.
#include "platform/render/ParticleSystem.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace tb {

// Advances a pool of particles on the CPU and decides when new ones are born. Play rewinds the
// timeline, and Update first ages, moves and removes particles, then emits from timed bursts and a
// continuous rate. Both create particles through Emit, which fills each one from the settings and
// the random generator and respects the cap. ColorOf and SizeOf work out the look from age over
// lifetime when asked, so changed settings also affect particles already in flight.
ParticleSystem::ParticleSystem(ParticleSettings settings, uint64_t seed) : settings_(std::move(settings)), random_(seed) {}

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.0f;
    emitDebt_ = 0.0f;
    nextBurst_ = 0;
    // Bursts are walked with one index that only moves forward between rewinds, so they must be in
    // time order. This reorders the stored settings themselves.
    std::sort(settings_.bursts.begin(), settings_.bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    // Bursts at time 0 go out at once so a freshly played effect is visible
    // in the same frame.
    while (nextBurst_ < settings_.bursts.size() && settings_.bursts[nextBurst_].time <= 0.0f)
        Emit(settings_.bursts[nextBurst_++].count);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) { Emit(count, position_); }

void ParticleSystem::Emit(int count, const glm::vec3& at) {
    const ParticleSettings& s = settings_;
    // Requests over the cap are dropped, not queued: with 250 of 256 alive, a burst of 10 gives 6.
    count = std::min(count, s.maxParticles - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    glm::vec3 axis = glm::length(s.direction) > 1e-6f ? glm::normalize(s.direction) : glm::vec3(0, 1, 0);
    // An orthonormal frame around the cone axis.
    glm::vec3 t = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    // The helper must not be parallel to the axis, or the cross product would vanish and
    // normalizing it would give NaN.
    glm::vec3 u = glm::normalize(glm::cross(axis, t));
    glm::vec3 w = glm::cross(axis, u);
    const float cosMax = std::cos(glm::radians(std::clamp(s.spreadDegrees, 0.0f, 180.0f)));
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Uniform over the spherical cap: cos(theta) uniform in [cosMax, 1].
        float cosT = 1.0f - random_.Value() * (1.0f - cosMax);
        float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        float phi = random_.Value() * glm::two_pi<float>();
        glm::vec3 dir = axis * cosT + (u * std::cos(phi) + w * std::sin(phi)) * sinT;
        p.position = at + (s.shapeRadius > 0.0f ? random_.InsideUnitSphere() * s.shapeRadius : glm::vec3(0.0f));
        p.velocity = dir * random_.Range(s.speedMin, s.speedMax);
        // The floor keeps the lifetime above zero, because ColorOf and SizeOf divide by it.
        p.lifetime = std::max(0.01f, random_.Range(s.lifetimeMin, s.lifetimeMax));
        p.rotation = random_.Range(0.0f, 360.0f);
        p.spin = random_.Range(s.spinMin, s.spinMax);
        glm::vec3 a = random_.InsideUnitSphere();
        p.axis = glm::length(a) > 1e-3f ? glm::normalize(a) : glm::vec3(0, 1, 0);
        particles_.push_back(p);
    }
}

void ParticleSystem::Update(float dt) {
    if (dt <= 0.0f) return;
    const ParticleSettings& s = settings_;
    // Floored at zero so a long step stops a particle instead of reversing it: drag 2 with dt 0.6
    // would give -0.2.
    const float damp = std::max(0.0f, 1.0f - s.drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + s.gravity * dt) * damp;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // The dead go before anything is emitted, so their places under the cap are free in the same
    // step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    time_ += dt;
    while (nextBurst_ < s.bursts.size() && s.bursts[nextBurst_].time <= time_) Emit(s.bursts[nextBurst_++].count);
    if (s.emissionRate > 0.0f) {
        // The fraction carries over: at 30 per second and dt 0.05 the debt is 1.5, so one particle
        // leaves and 0.5 waits.
        emitDebt_ += s.emissionRate * dt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    if (time_ >= s.duration) {
        if (s.loop) {
            // Keeps the overshoot so loops do not drift: 1.03 s of a 1 s timeline restarts at
            // 0.03.
            time_ = std::fmod(time_, std::max(s.duration, 1e-3f));
            nextBurst_ = 0;
            while (nextBurst_ < s.bursts.size() && s.bursts[nextBurst_].time <= time_) Emit(s.bursts[nextBurst_++].count);
        } else {
            playing_ = false;
        }
    }
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
    const auto& keys = settings_.colorOverLife;
    if (keys.empty()) return glm::vec4(1.0f);
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        // Reaching key i means t is past key i - 1, which holds only while the keys are in rising
        // time order.
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            return glm::mix(keys[i - 1].color, keys[i].color, f);
        }
    }
    return keys.back().color;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return settings_.sizeStart + (settings_.sizeEnd - settings_.sizeStart) * t;
}

}  // namespace tb
