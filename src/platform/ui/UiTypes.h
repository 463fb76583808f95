// Small value types of the interface toolkit: rectangles, the nine
// alignments, fill methods and the two layout axes.
#pragma once
#include <glm/vec2.hpp>

#include <cstdint>

namespace tb {

// Axis-aligned rectangle: minimum corner and size. In canvas units the
// minimum corner is the bottom-left (y up); in screen pixels it is the
// top-left (y down).
struct UiRectF {
    float x = 0, y = 0, w = 0, h = 0;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + w, y + h}; }
    glm::vec2 Size() const { return {w, h}; }
    glm::vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Empty() const { return w <= 0 || h <= 0; }
    // Half-open, so two touching rectangles never both hold a point.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    UiRectF Intersect(const UiRectF& o) const;
    static UiRectF FromMinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    bool operator==(const UiRectF&) const = default;
};

enum class RectAxis : uint8_t { Horizontal = 0, Vertical = 1 };

// Where content sits inside a box (texts, layout children).
enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
// x: 0 left, 0.5 centre, 1 right; y: 0 upper, 0.5 middle, 1 lower.
glm::vec2 AnchorFraction(TextAnchor anchor);

// How an image shows less than all of itself (progress bars, cooldowns).
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };

}  // namespace tb
