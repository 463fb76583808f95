// The root of an interface tree. It scales a reference resolution to the
// screen (scale = exp(lerp(log(w / refW), log(h / refH), match))), owns the
// layout pass of its tree and walks the tree in draw order for drawing,
// hit-testing and automation. Render order is tree order; among canvases,
// a higher sortingOrder draws later (on top).
//
// Canvas units: the canvas is screen / scale wide and high, origin at the
// bottom-left, y up. Screen pixels: origin top-left, y down.
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/LayoutTypes.h"
#include "platform/ui/UiTypes.h"

namespace tb {

class Graphic;
class RectTransform;
class UiSystem;
struct UiDrawList;

// One active object of a canvas tree as the walk sees it.
struct UiNodeInfo {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;  // null for an object without one (it spans its parent)
    UiRectF localRect;              // own frame, canvas units
    glm::mat3 toCanvas{1.0f};       // own frame -> canvas units (hit areas)
    glm::mat3 toCanvasDrawn{1.0f};  // the same with drawing-only scales (pressed buttons)
    bool clipped = false;           // a clip rectangle applies (RectMask2D, scroll viewport)
    UiRectF clip;                   // screen pixels
    float alpha = 1.0f;             // product of the panel groups above (and on) it
    bool interactable = true;       // every panel group above accepts input
    bool blocksRaycasts = true;     // every panel group above blocks rays
    int depth = 0;                  // 0 for the canvas object
};

struct UiRaycastHit {
    GameObject* object = nullptr;  // owner of the top-most raycast target
    Graphic* graphic = nullptr;
    explicit operator bool() const { return object != nullptr; }
};

class Canvas : public Component {
    TB_COMPONENT(Canvas)
public:
    static constexpr glm::vec2 kDefaultReference{1080.0f, 1920.0f};
    static constexpr glm::vec2 kHeadlessScreen{540.0f, 960.0f};

    // The common scaler rule; 1 for an empty screen or reference.
    static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match);

    glm::vec2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(glm::vec2 r);
    // 0: fit the width, 1: fit the height.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    // Drawable size in pixels; set by the program every frame (UiSystem
    // does it for every canvas).
    glm::vec2 screenSize() const { return screen_; }
    void SetScreenSize(glm::vec2 pixels);
    float scaleFactor() const { return ScaleFactorFor(screen_, reference_, match_); }
    // Canvas size in canvas units.
    glm::vec2 size() const;
    glm::vec2 ScreenToCanvas(glm::vec2 screenPixels) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;
    // Canvas units -> screen pixels.
    glm::mat3 CanvasToScreenMatrix() const;

    // Lays out what changed since the last layout; true when it did. Changes
    // are marked, not searched for:
    //   - the screen size, reference or match, the canvas switched on, or
    //     MarkLayoutDirty(): the whole tree;
    //   - a rect transform setter that changes a value (anchored position
    //     alone only where a layout group places the object: elsewhere it
    //     is drawn and hit where it is without a pass), an object switched
    //     on or moved to a new parent, a layout component enabled, disabled
    //     or with a changed field (texts, images, groups, elements, fitters:
    //     the interface service watches their fields, so plain writes need
    //     no call): that object's subtree, widened to the group above it
    //     while a layout group arranges it;
    //   - an object switched off or reordered: its parent's subtree when a
    //     layout group arranges the parent's children, else nothing.
    // Without an interface service every call lays out the whole tree.
    bool UpdateLayout();
    void MarkLayoutDirty() { fullLayout_ = true; }
    bool layoutDirty() const { return fullLayout_ || !dirtyRoots_.empty(); }
    // `object`'s own layout inputs changed (see above); marks its canvas.
    static void MarkLayoutDirtyAt(const GameObject& object);
    // The set or order of `object`'s children changed.
    static void MarkChildrenDirtyAt(const GameObject& object);
    // How many layouts ran (diagnostics and tests).
    int64_t layoutCount() const { return layoutCount_; }

    // Every active object of the tree in draw order (parents before
    // children). Nested canvases are skipped: they are canvases of their own.
    void ForEachNode(const std::function<void(const UiNodeInfo&)>& fn) const;
    // Appends this canvas's quads in draw order. Lays out first if needed.
    void BuildDrawList(UiDrawList& out);
    // The same without the layout check (the service checked already).
    void AppendDrawList(UiDrawList& out);
    // The top-most raycast target under a screen point: enabled graphic with
    // raycastTarget, under panel groups that block rays, inside every clip
    // rectangle and inside its own (rotated, scaled) rectangle.
    UiRaycastHit Raycast(glm::vec2 screenPixels) const;

    UiSystem* system() const;
    UiLayoutEnv layoutEnv() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    // The layout pass, when marked.
    bool LayOutIfDirty();
    void LayOutAll(const UiLayoutEnv& env);
    void AddDirtyRoot(const GameObject& object);
    void LayoutNode(GameObject& object, const UiRectF& parentRect, const UiLayoutEnv& env);
    // A canvas switched on or off inside another changes what the outer one lays out.
    void MarkOuterCanvas();

    glm::vec2 reference_{kDefaultReference};
    float match_ = 0.0f;
    int sortingOrder_ = 0;
    glm::vec2 screen_{kHeadlessScreen};
    bool fullLayout_ = true;
    // Subtrees to lay out again (when not the whole tree).
    std::vector<Handle<GameObject>> dirtyRoots_;
    int64_t layoutCount_ = 0;
};

}  // namespace tb
