// Layout groups place the active children of their object in child order
// (inactive children and LayoutElement.ignoreLayout ones are skipped):
// HorizontalLayoutGroup in a row, VerticalLayoutGroup in a column,
// GridLayoutGroup in cells. They drive each placed child's rect: anchors
// and pivot-relative position from the group's top-left corner, and its
// size. They also report their own size to fitters and to parent groups.
// LayoutElement overrides what an object reports; ContentSizeFitter sizes
// its own object to what it reports.
#pragma once
#include <glm/vec2.hpp>

#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/LayoutTypes.h"
#include "platform/ui/UiTypes.h"

namespace tb {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// What an object reports on an axis: the highest-priority opinion of its
// enabled layout elements, field by field (largest among equals).
UiLayoutSizes LayoutSizesOf(GameObject& object, RectAxis axis, float otherAxisSize, const UiLayoutEnv& env);
// The children a group places, in placing order.
std::vector<RectTransform*> LayoutChildren(const GameObject& object, bool reverse = false);

class LayoutGroup : public Component, public ILayoutInput, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool reverseArrangement = false;

    // Places the children inside `self`'s laid-out rect.
    virtual void Arrange(RectTransform& self, const UiLayoutEnv& env) = 0;
    void HashLayout(LayoutHasher& hash) const override;
    void OnEnable() override;
    void OnDisable() override;
};

// Shared by the row and the column: one axis along which children follow
// each other, the other across.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childControlWidth = false;   // the group sets children's widths
    bool childControlHeight = false;  // ... and heights
    bool childForceExpandWidth = true;   // spare width goes to the children (their slots)
    bool childForceExpandHeight = true;

    void Arrange(RectTransform& self, const UiLayoutEnv& env) override;
    UiLayoutSizes GetLayoutSizes(RectAxis axis, float otherAxisSize, const UiLayoutEnv& env) override;
    void HashLayout(LayoutHasher& hash) const override;

protected:
    virtual RectAxis AlongAxis() const = 0;

private:
    bool Controls(RectAxis axis) const { return axis == RectAxis::Horizontal ? childControlWidth : childControlHeight; }
    bool Expands(RectAxis axis) const {
        return axis == RectAxis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
    }
    UiLayoutSizes ChildSizes(RectTransform& child, RectAxis axis, float other, const UiLayoutEnv& env) const;
    float ChildWidthFor(RectTransform& child, float innerWidth, const UiLayoutEnv& env) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    TB_COMPONENT(HorizontalLayoutGroup)
protected:
    RectAxis AlongAxis() const override { return RectAxis::Horizontal; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    TB_COMPONENT(VerticalLayoutGroup)
protected:
    RectAxis AlongAxis() const override { return RectAxis::Vertical; }
};

class GridLayoutGroup : public LayoutGroup {
    TB_COMPONENT(GridLayoutGroup)
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    enum class StartAxis { Horizontal, Vertical };  // fill rows first, or columns first

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // Columns and rows used for `count` children in a rect `innerWidth`
    // (and `innerHeight`) wide inside the padding.
    glm::ivec2 GridShape(int count, float innerWidth, float innerHeight) const;

    void Arrange(RectTransform& self, const UiLayoutEnv& env) override;
    UiLayoutSizes GetLayoutSizes(RectAxis axis, float otherAxisSize, const UiLayoutEnv& env) override;
    void HashLayout(LayoutHasher& hash) const override;
};

// Overrides what its object reports to layout (negative: no override).
class LayoutElement : public Component, public ILayoutInput, public ILayoutElement {
    TB_COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;  // groups skip the object altogether
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    UiLayoutSizes GetLayoutSizes(RectAxis axis, float otherAxisSize, const UiLayoutEnv& env) override;
    int LayoutPriority() const override { return 1; }
    void HashLayout(LayoutHasher& hash) const override;
    void OnEnable() override;
    void OnDisable() override;
};

// Sizes its own object (keeping anchors) to what the object reports: the
// sum of a group's children, a text's measured size, a sprite's size.
class ContentSizeFitter : public Component, public ILayoutInput {
    TB_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void HashLayout(LayoutHasher& hash) const override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tb
