// Base of everything that draws on a canvas (images, texts): colour,
// raycast target flag, the state tint a button puts on it, and the drawing
// context the canvas walk hands it.
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/LayoutTypes.h"
#include "platform/ui/UiTypes.h"

namespace tb {

struct UiDrawList;
struct UiNodeInfo;

// Where one node's quads go. A node's own pixel frame is its canvas-unit
// frame scaled by the canvas scale with y flipped (y down), so rectangles
// and text boxes are in pixels.
struct UiDrawContext {
    UiDrawList* list = nullptr;
    glm::mat3 toScreen{1.0f};  // own pixel frame -> screen pixels
    bool axisAligned = true;   // toScreen has no rotation: items are placed on the screen directly
    int transform = -1;        // index of toScreen in the list when not axis-aligned
    int clip = -1;
    bool clipped = false;
    UiRectF clipRect;
    float alpha = 1.0f;
    float canvasScale = 1.0f;
    float radiusScale = 1.0f;  // extra scale of lengths (radius, border) on axis-aligned items
    UiLayoutEnv env;

    // An own-frame rectangle (canvas units, y up) in the own pixel frame.
    UiRectF ToPixels(const UiRectF& local) const {
        return {local.x * canvasScale, -(local.y + local.h) * canvasScale, local.w * canvasScale,
                local.h * canvasScale};
    }
    // A pixel-frame rectangle as it goes into the list.
    UiRectF Place(const UiRectF& pixels) const;
    // False when a placed rectangle is entirely clipped away or off screen.
    bool Visible(const UiRectF& placed) const;
};

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    // Multiplied into the colour: a button's normal/pressed/disabled look.
    glm::vec4 stateTint{1.0f};

    glm::vec4 EffectiveColor(float alpha) const {
        glm::vec4 c = color * stateTint;
        c.a *= alpha;
        return c;
    }
    virtual void AppendDraw(const UiDrawContext& ctx, const UiNodeInfo& node) = 0;
};

}  // namespace tb
