#include "platform/tween/TweenMath.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/TweenPool.h"

namespace tb::tween_detail {
namespace {

constexpr float kPi = 3.14159265358979f;

// SplitMix64: a fresh, well-mixed number for every (seed, index) pair, so
// each shake point is drawn without storing any of them.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

float Unit01(uint64_t bits) {
    return float(bits >> 40) / float(1u << 24);
}

glm::vec3 RandomDirection(uint64_t key) {
    const float z = 2.0f * Unit01(Mix(key)) - 1.0f;
    const float phi = 2.0f * kPi * Unit01(Mix(key ^ 0x5bd1e995ULL));
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// A direction limited to the axes the strength moves; a one-axis shake
// therefore always swings its full strength.
glm::vec3 Masked(const glm::vec3& dir, const glm::vec3& strength) {
    glm::vec3 d(strength.x != 0.0f ? dir.x : 0.0f, strength.y != 0.0f ? dir.y : 0.0f,
                strength.z != 0.0f ? dir.z : 0.0f);
    const float len = glm::length(d);
    if (len > 1e-4f) return d / len;
    for (int a = 0; a < 3; ++a)
        if (strength[a] != 0.0f) {
            glm::vec3 axis(0.0f);
            axis[a] = 1.0f;
            return axis;
        }
    return glm::vec3(0.0f);
}

int ShakePoints(const Node& n) {
    return std::max(2, int(std::lround(n.vibrato * n.duration)));
}

glm::vec3 ShakePoint(const Node& n, int i, int count) {
    if (i <= 0 || i >= count) return glm::vec3(0.0f);
    // Each point swings opposite to the last along one line; randomness
    // bends it by up to that many degrees about a random axis.
    const uint64_t key = n.seed + uint64_t(i) * 0x632be59bd9b4e019ULL;
    const glm::vec3 line = Masked(RandomDirection(n.seed), n.strength) * (i % 2 == 1 ? 1.0f : -1.0f);
    glm::vec3 axis = glm::cross(line, RandomDirection(key));
    const float axisLength = glm::length(axis);
    glm::vec3 dir = line;
    if (axisLength > 1e-4f) {
        axis /= axisLength;
        const float bend = glm::radians((2.0f * Unit01(Mix(key ^ 0x2545f491ULL)) - 1.0f) * n.randomness);
        dir = line * std::cos(bend) + glm::cross(axis, line) * std::sin(bend);
    }
    dir = Masked(dir, n.strength);
    const float magnitude = n.fadeOut ? 1.0f - float(i) / float(count) : 1.0f;
    return n.strength * dir * magnitude;
}

}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 ShakeOffset(const Node& n, float p) {
    const int count = ShakePoints(n);
    const float s = std::clamp(p, 0.0f, 1.0f) * float(count);
    const int i = std::min(int(s), count);
    const float f = s - float(i);
    const glm::vec3 a = ShakePoint(n, i, count);
    if (f <= 0.0f) return a;
    return a + (ShakePoint(n, i + 1, count) - a) * f;
}

glm::vec3 PunchOffset(const Node& n, float p) {
    if (p <= 0.0f || p >= 1.0f) return glm::vec3(0.0f);
    // Half-swings over the whole punch: out, back past the start, out...
    const float halfSwings = std::max(1.0f, n.vibrato * n.duration);
    float w = std::sin(kPi * halfSwings * p);
    if (w < 0.0f) w *= std::clamp(n.elasticity, 0.0f, 1.0f);
    return n.strength * (w * (1.0f - p));
}

float JumpHeight(const Node& n, float t) {
    if (t <= 0.0f || t >= 1.0f || n.jumps <= 0) return 0.0f;
    const float s = t * float(n.jumps);
    const float f = s - std::floor(s);
    return n.jumpPower * 4.0f * f * (1.0f - f);
}

}  // namespace tb::tween_detail
