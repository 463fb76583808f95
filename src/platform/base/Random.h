// Seedable pseudo-random numbers with the draws the game uses. The
// distributions are our own so that a seed gives the same game everywhere.
#pragma once
#include <glm/vec3.hpp>

#include <cstdint>

namespace tb {

class Random {
public:
    explicit Random(uint64_t seed = 0x7111b400c0ffeeULL);

    void Seed(uint64_t seed);

    // Integer from the half-open range [minInclusive, maxExclusive);
    // returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Real from the closed range [min, max].
    float Range(float min, float max);
    double RangeDouble(double min, double max);
    // Uniform real in [0, 1].
    float Value();
    // Uniform point inside (or on) the unit sphere.
    glm::vec3 InsideUnitSphere();

    uint64_t NextU64();

private:
    uint64_t state_[4];
};

}  // namespace tb
