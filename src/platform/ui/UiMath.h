// 2D affine helpers (3x3 matrices, column-major as glm stores them) used by
// the toolkit to place rectangles, hit-test and convert to screen pixels.
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

#include "platform/ui/UiTypes.h"

namespace tb::uimath {

inline glm::mat3 Translate(glm::vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}
inline glm::mat3 Scale(glm::vec2 s) {
    glm::mat3 m(1.0f);
    m[0][0] = s.x;
    m[1][1] = s.y;
    return m;
}
// Counter-clockwise in a y-up frame.
inline glm::mat3 Rotate(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    glm::mat3 m(1.0f);
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return m;
}
inline glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
    const glm::vec3 r = m * glm::vec3(p, 1.0f);
    return {r.x, r.y};
}
// No rotation or shear: rectangles stay axis-aligned.
inline bool IsAxisAligned(const glm::mat3& m) { return std::abs(m[0][1]) < 1e-6f && std::abs(m[1][0]) < 1e-6f; }
inline float Determinant2(const glm::mat3& m) { return m[0][0] * m[1][1] - m[1][0] * m[0][1]; }
// Bounding box of a transformed rectangle.
inline UiRectF ApplyRect(const glm::mat3& m, const UiRectF& r) {
    const glm::vec2 a = Apply(m, r.Min()), b = Apply(m, r.Max());
    const glm::vec2 c = Apply(m, {r.x, r.y + r.h}), d = Apply(m, {r.x + r.w, r.y});
    const glm::vec2 mn = glm::min(glm::min(a, b), glm::min(c, d));
    const glm::vec2 mx = glm::max(glm::max(a, b), glm::max(c, d));
    return UiRectF::FromMinMax(mn, mx);
}

}  // namespace tb::uimath
