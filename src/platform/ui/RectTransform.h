// The rectangle of an interface object, relative to its parent's rectangle:
// anchors (fractions of the parent), pivot (fraction of itself), anchored
// position (pivot offset from the anchor reference point) and size delta
// (size beyond the anchors' span). Canvas units, y up.
//
// The laid-out rectangle is computed by the canvas's layout pass (once per
// frame, only when layout inputs changed), so rect() is the value as of the
// last layout; Canvas::UpdateLayout() refreshes it at once. Setters that
// change a value, switching the object on or off and moving it in the
// hierarchy mark what needs a new layout (see Canvas::UpdateLayout). Scale and
// rotation (about the pivot, z only) come live from the object's Transform
// (scale-in popups, spinning wheels); its localPosition is not used.
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include <array>

#include "platform/scene/Component.h"
#include "platform/ui/LayoutTypes.h"
#include "platform/ui/UiTypes.h"

namespace tb {

class Canvas;

class RectTransform : public Component {
    TB_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 v) { Set(anchorMin_, v); }
    void SetAnchorMax(glm::vec2 v) { Set(anchorMax_, v); }
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        Set(anchorMin_, min);
        Set(anchorMax_, max);
    }
    void SetPivot(glm::vec2 v) { Set(pivot_, v); }
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v) { Set(sizeDelta_, v); }

    // Sets the size on one axis, keeping the anchors: sizeDelta becomes
    // `size` minus the anchors' span of the parent's last laid-out size.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // The laid-out rectangle in its own frame (origin at the pivot).
    const UiRectF& rect() const { return rect_; }
    // Where the pivot sits in the parent's frame: the last layout's place
    // moved by any change of anchoredPosition since (tweened positions need
    // no new layout to be drawn and hit where they are).
    glm::vec2 pivotInParent() const { return pivotInParent_ + (anchoredPosition_ - laidOutAnchored_); }

    // Own frame -> canvas units, with the current scale and rotation of
    // every object up to the canvas.
    glm::mat3 LocalToCanvasMatrix() const;
    // Corners in canvas units and in screen pixels (origin top-left):
    // bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec2, 4> GetCanvasCorners() const;
    std::array<glm::vec2, 4> GetScreenCorners() const;
    // Bounding box of the screen corners.
    UiRectF ScreenRect() const;
    // The pivot in canvas units; setting it moves anchoredPosition so the
    // pivot lands there (flying icons placed from world positions).
    glm::vec2 CanvasPosition() const;
    void SetCanvasPosition(glm::vec2 canvasPoint);

    // The nearest canvas at or above this object, or null.
    Canvas* canvas() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnTransformChildrenChanged() override;

    // --- Set by the layout pass and by buttons (not for game code) ---
    void SetLaidOut(const UiRectF& rect, glm::vec2 pivotInParent) {
        rect_ = rect;
        pivotInParent_ = pivotInParent;
        laidOutAnchored_ = anchoredPosition_;
    }
    // Extra drawing-only scale about the pivot (a pressed button's look); it
    // does not move hit areas.
    glm::vec2 visualScale() const { return visualScale_; }
    void SetVisualScale(glm::vec2 s) { visualScale_ = s; }
    // Own frame -> parent frame (pivot position, rotation, scale).
    glm::mat3 LocalMatrix() const;

private:
    // Writes a value; a change marks the canvas for a new layout.
    void Set(glm::vec2& field, glm::vec2 value) {
        if (field == value) return;
        field = value;
        MarkLayoutDirty();
    }
    void MarkLayoutDirty();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    UiRectF rect_{-50.0f, -50.0f, 100.0f, 100.0f};
    glm::vec2 pivotInParent_{0.0f};
    glm::vec2 laidOutAnchored_{0.0f};
    glm::vec2 visualScale_{1.0f};
};

// The rect transform of an object, added when missing.
RectTransform& RectOf(GameObject& object);
// A new child with a rect transform (anchors, pivot and size at defaults).
GameObject& CreateUiObject(GameObject& parent, std::string name);

}  // namespace tb
