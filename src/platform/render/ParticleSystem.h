// A particle emitter simulated on the CPU: bursts and continuous emission,
// speed, lifetime, size and colour over life, gravity and drag. The live
// particles can be read (position, remaining lifetime) so the game can turn
// a dying particle into an icon that flies to the interface. The renderer
// draws them as camera-facing quads, or as small models when a model is set.
#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <span>
#include <vector>

#include "platform/base/Random.h"
#include "platform/render/RenderTypes.h"

namespace tb {

struct ColorKey {
    float time;  // 0 at birth, 1 at death
    glm::vec4 color;
};

struct ParticleBurst {
    float time = 0.0f;  // seconds after Play()
    int count = 10;
};

struct ParticleSettings {
    int maxParticles = 256;
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f;  // seconds
    float speedMin = 2.0f, speedMax = 4.0f;        // metres per second at birth
    float sizeStart = 0.3f, sizeEnd = 0.05f;       // metres, linear over life
    glm::vec3 gravity{0.0f, -9.8f, 0.0f};
    float drag = 0.0f;  // fraction of velocity lost per second
    // Particles leave within a cone around `direction`; 180 degrees is every way.
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float spreadDegrees = 35.0f;
    float shapeRadius = 0.0f;  // birth points are spread in a ball of this radius
    std::vector<ColorKey> colorOverLife = {{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
    float emissionRate = 0.0f;          // particles per second while playing
    std::vector<ParticleBurst> bursts;  // fired by Play()
    float duration = 1.0f;              // Play() timeline length; with `loop` it repeats
    bool loop = false;
    // Look: a soft disc by default; a texture region (e.g. an icon) when
    // `texture` is set; small instanced models when `model` is set.
    TextureId texture = 0;
    UvRect uv;
    ModelId model = 0;
    float spinMin = 0.0f, spinMax = 0.0f;  // degrees per second (models and textures)
};

struct Particle {
    glm::vec3 position;  // world space
    glm::vec3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float rotation = 0.0f;  // degrees
    float spin = 0.0f;
    glm::vec3 axis{0.0f, 1.0f, 0.0f};  // spin axis for model particles

    float RemainingLifetime() const { return lifetime - age; }
};

class ParticleSystem {
public:
    explicit ParticleSystem(ParticleSettings settings = {}, uint64_t seed = 1);

    ParticleSettings& Settings() { return settings_; }
    const ParticleSettings& Settings() const { return settings_; }

    void SetPosition(const glm::vec3& position) { position_ = position; }
    const glm::vec3& Position() const { return position_; }

    // Starts the timeline: bursts fire at their times, emissionRate runs.
    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    bool IsEmitting() const { return playing_; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }

    // Emits `count` particles at once at the emitter (or at `at`), capped
    // by maxParticles.
    void Emit(int count);
    void Emit(int count, const glm::vec3& at);
    void Clear() { particles_.clear(); }

    // Advances by `dt` seconds: ages, moves and drops the dead, then emits.
    void Update(float dt);

    std::span<const Particle> Particles() const { return particles_; }
    int Count() const { return static_cast<int>(particles_.size()); }
    glm::vec4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

private:
    ParticleSettings settings_;
    Random random_;
    glm::vec3 position_{0.0f};
    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    size_t nextBurst_ = 0;
};

}  // namespace tb
