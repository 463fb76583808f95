// A scroll list: the content rect moves inside a viewport when dragged
// (vertical and/or horizontal), keeps gliding with inertia after release,
// springs back past its ends (Elastic) or stops at them (Clamped), and can
// be scrolled to a normalised position (0 = bottom/left, 1 = top/right).
// The viewport clips the content in drawing and hit-testing (clipContent).
// Button presses inside the list still work; a drag past the router's
// threshold cancels the press and scrolls instead.
#pragma once
#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiTypes.h"

namespace tb {

class RectTransform;

class ScrollRect : public Component, public IDragHandler {
    TB_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // empty: the scroll rect's own object
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    bool clipContent = true;

    RectTransform* ViewRect() const;
    glm::vec2 velocity() const { return velocity_; }
    bool isDragging() const { return dragging_; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }

    // 0..1 per axis; an axis whose content fits the view reads 0.
    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 value);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    void SetHorizontalNormalizedPosition(float v);

    // Content and view bounds in the view's own frame (canvas units), the
    // content grown to the view's size about its pivot when smaller.
    void Bounds(UiRectF& view, UiRectF& contentBounds) const;

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    void SetNormalized(int axis, float value);
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetContentPosition(glm::vec2 position);
    bool PointerInView(glm::vec2 screen, glm::vec2& local) const;

    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 prevPosition_{0.0f};
    bool hasPrev_ = false;
};

}  // namespace tb
