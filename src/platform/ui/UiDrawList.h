// What drawing a canvas produces: a renderer-neutral list of interface
// quads in draw order (tree order: parents under children, earlier
// siblings under later ones). The renderer's UI batcher is fed from it by
// UiBatchAdapter; tests read it directly.
//
// Coordinates are screen pixels with the origin at the top-left, y down.
// An item with a transform (a rotated element: a spinning wheel) gives its
// rectangle in the element's own pixel frame and `transforms[transform]`
// maps that frame to the screen; otherwise the rectangle is on the screen
// already (scale included).
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace tb {

class Component;

enum class UiDrawKind : uint8_t {
    Box,     // solid colour, optional rounded corners and border
    Sprite,  // a picture from the sprite atlas times the colour
    Text,    // glyph quads (outline layer first, then fill)
};

struct UiDrawGlyph {
    UiRectF rect;  // same frame as its item
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};
    uint16_t page = 0;     // glyph atlas page
    bool outline = false;  // outline layer: drawn in the item's outline colour
};

struct UiDrawItem {
    UiDrawKind kind = UiDrawKind::Box;
    UiRectF rect;
    glm::vec4 color{1.0f};  // panel-group alpha already multiplied in
    float cornerRadius = 0.0f;
    float borderWidth = 0.0f;
    glm::vec4 borderColor{0.0f};
    // Sprite: name as authored and where the lookup put it.
    std::string sprite;
    uint32_t texture = 0;
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};
    float radialFill = 1.0f;  // < 1: radial fill, clockwise from the top
    // Text: glyphs[firstGlyph .. firstGlyph + glyphCount).
    uint32_t firstGlyph = 0;
    uint32_t glyphCount = 0;
    glm::vec4 outlineColor{0.0f};
    int clip = -1;       // index into clips, -1: none
    int transform = -1;  // index into transforms, -1: none
    // The component that drew it; valid only until the end of the frame.
    const Component* source = nullptr;
};

struct UiDrawList {
    std::vector<UiDrawItem> items;
    std::vector<UiDrawGlyph> glyphs;
    std::vector<UiRectF> clips;        // screen pixels
    std::vector<glm::mat3> transforms; // item pixel frame -> screen pixels

    void Clear() {
        items.clear();
        glyphs.clear();
        clips.clear();
        transforms.clear();
    }
};

}  // namespace tb
