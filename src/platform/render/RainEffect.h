// Rain: streaks falling in a cylinder around a centre (the camera target)
// and, when asked for, small splashes where they land,
// simulated on the CPU and drawn by the renderer in one batch. Start() fades
// the rain in; Stop() lets the drops in the air finish their fall.
#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

#include "platform/base/Random.h"

namespace tb {

struct RainSettings {
    int dropCount = 700;
    float radius = 16.0f;  // metres around the centre
    float height = 14.0f;  // drops start this high above the centre
    float speed = 20.0f;   // metres per second
    glm::vec3 wind{1.6f, 0.0f, 0.6f};
    float streakLength = 0.8f;
    float streakWidth = 0.035f;
    glm::vec4 color{0.80f, 0.86f, 0.96f, 0.55f};
    float fadeSeconds = 1.5f;  // time to reach full strength after Start()
    // A landing drop leaves a splash this long (0: no splashes), growing to
    // splashSize metres while it fades; at most splashCount at once.
    float splashSeconds = 0.0f;
    float splashSize = 0.3f;
    int splashCount = 300;
};

struct RainDrop {
    glm::vec3 position;  // head of the streak, world space
    bool alive = false;
};

struct RainSplash {
    glm::vec3 position{0.0f};  // where the drop landed
    float age = -1.0f;         // seconds since; below 0: unused
};

class RainEffect {
public:
    explicit RainEffect(RainSettings settings = {}, uint64_t seed = 7);

    void Start();
    void Stop();
    bool IsRaining() const { return raining_; }
    // Raining or drops still falling.
    bool IsVisible() const;
    // 0..1: the share of drops in play (fades in after Start()).
    float Strength() const { return strength_; }

    // Moves the drops; `center` is where the rain falls (the camera target).
    void Update(float dt, const glm::vec3& center);

    const RainSettings& Settings() const { return settings_; }
    const std::vector<RainDrop>& Drops() const { return drops_; }
    const std::vector<RainSplash>& Splashes() const { return splashes_; }
    glm::vec3 Velocity() const;

private:
    void Respawn(RainDrop& d, const glm::vec3& center, bool anywhere);

    RainSettings settings_;
    Random random_;
    std::vector<RainDrop> drops_;
    std::vector<RainSplash> splashes_;
    size_t nextSplash_ = 0;
    bool raining_ = false;
    float strength_ = 0.0f;
};

}  // namespace tb
