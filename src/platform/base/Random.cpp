#include "platform/base/Random.h"

namespace tb {
namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
    for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256** : small, fast and good enough for gameplay draws.
uint64_t Random::NextU64() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection keeps the draw unbiased for spans that do not divide 2^64.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = NextU64();
    } while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

double Random::RangeDouble(double min, double max) {
    // 53 random bits over 2^53 - 1 so that both ends can be drawn.
    const double unit = double(NextU64() >> 11) / double((1ULL << 53) - 1);
    return min + (max - min) * unit;
}

float Random::Range(float min, float max) {
    float v = float(RangeDouble(min, max));
    // Rounding to float may step just past an end.
    if (min <= max) {
        if (v < min) v = min;
        if (v > max) v = max;
    }
    return v;
}

float Random::Value() { return Range(0.0f, 1.0f); }

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

}  // namespace tb
