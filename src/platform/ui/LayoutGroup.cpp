// Rows, columns and grids; layout elements and size fitters' settings.
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace tb {

namespace {
// These index glm vectors and are also cast to and from RectAxis, so they must keep the same
// values as its Horizontal and Vertical.
constexpr int H = 0;
constexpr int V = 1;

// Current size of a child that the group does not size.
glm::vec2 CurrentSize(const RectTransform& rt) {
    // With coinciding anchors the size delta is the size itself, with no need of the parent's
    // rect. A stretched child has to be measured from its rect.
    if (rt.anchorMin() == rt.anchorMax()) return rt.sizeDelta();
    return rt.rect().Size();
}

// Drives a child's rect: anchored at the group's top-left corner, placed
// so that its top-left corner is `offset` (x right, y down) from there.
void Place(RectTransform& child, glm::vec2 offset, glm::vec2 size) {
    // Anchors come first because the size and position set below are relative to them.
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    const glm::vec2 p = child.pivot();
    child.SetSizeDelta(size);
    // Converts a top-left offset to a pivot position with y up. Offset (10, 20), size (100, 40)
    // and pivot (0.5, 0.5) give (10 + 50, -(20 + 20)) = (60, -40).
    child.SetAnchoredPosition({offset.x + p.x * size.x, -(offset.y + (1.0f - p.y) * size.y)});
}
}  // namespace

// Merges the answers of all enabled layout elements on one object. Minimum, preferred and flexible
// are decided separately, so one component can supply the minimum while another supplies the rest.
UiLayoutSizes LayoutSizesOf(GameObject& object, RectAxis axis, float other, const UiLayoutEnv& env) {
    UiLayoutSizes out;
    int prMin = -1, prPref = -1, prFlex = -1;
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e) continue;
        const UiLayoutSizes s = e->GetLayoutSizes(axis, other, env);
        const int pr = e->LayoutPriority();
        auto merge = [pr](float v, float& field, int& fieldPr) {
            // A negative value means "no opinion" and leaves the field to other elements.
            // Otherwise the higher priority wins whatever its size: a preferred 80 at priority 1
            // beats 200 at priority 0. Equal priorities keep the larger value.
            if (v < 0.0f) return;
            if (pr > fieldPr) {
                field = v;
                fieldPr = pr;
            } else if (pr == fieldPr) {
                field = std::max(field, v);
            }
        };
        merge(s.min, out.min, prMin);
        merge(s.preferred, out.preferred, prPref);
        merge(s.flexible, out.flexible, prFlex);
    }
    // Keeps preferred at or above minimum, which the interpolation between the two in Arrange
    // relies on.
    out.preferred = std::max(out.preferred, out.min);
    return out;
}

std::vector<RectTransform*> LayoutChildren(const GameObject& object, bool reverse) {
    std::vector<RectTransform*> list;
    for (const auto& child : object.children()) {
        // Uses the child's own active flag, not that of its parents, so a group under an inactive
        // parent still counts its children.
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        // A disabled LayoutElement loses its say, so its ignoreLayout no longer takes the child
        // out of the group.
        if (auto* le = child->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        list.push_back(rt);
    }
    // Only the arranging callers ask for the reverse order; sums, maxima and counts do not depend
    // on it.
    if (reverse) std::reverse(list.begin(), list.end());
    return list;
}

void LayoutGroup::OnEnable() { UiSystem::WatchLayoutInput(*this, *this); }
void LayoutGroup::OnDisable() { UiSystem::UnwatchLayoutInput(*this, *this); }

void LayoutGroup::HashLayout(LayoutHasher& hash) const {
    hash.Add(padding);
    hash.Add(childAlignment);
    hash.Add(reverseArrangement);
}

// ------------------------------------------------------------ row / column

void HorizontalOrVerticalLayoutGroup::HashLayout(LayoutHasher& hash) const {
    // The base settings go in first, so padding, alignment and order count for rows and columns as
    // well.
    LayoutGroup::HashLayout(hash);
    hash.Add(spacing);
    hash.Add(childControlWidth);
    hash.Add(childControlHeight);
    hash.Add(childForceExpandWidth);
    hash.Add(childForceExpandHeight);
}

// A controlled child is asked for its sizes. Any other reports its current size as both minimum
// and preferred, so it can't be squeezed along that axis.
UiLayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, RectAxis axis, float other,
                                                         const UiLayoutEnv& env) const {
    UiLayoutSizes s;
    if (Controls(axis)) {
        s = LayoutSizesOf(child.gameObject(), axis, other, env);
    } else {
        s.min = s.preferred = CurrentSize(child)[static_cast<int>(axis)];
        s.flexible = 0.0f;
    }
    // Forced expansion gives a child at least one share of the spare room but does not lower a
    // larger flexible value.
    if (Expands(axis)) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

// The width a child gets, which its height may depend on (wrapped text).
float HorizontalOrVerticalLayoutGroup::ChildWidthFor(RectTransform& child, float innerWidth,
                                                     const UiLayoutEnv& env) const {
    if (!Controls(RectAxis::Horizontal)) return CurrentSize(child).x;
    const UiLayoutSizes s = ChildSizes(child, RectAxis::Horizontal, 0.0f, env);
    if (AlongAxis() == RectAxis::Vertical) {
        // In a column a flexible child takes the full inner width. Any other stays between minimum
        // and preferred: with 50 and 200, an inner width of 300 gives 200 and one of 30 gives 50.
        // The inner max keeps the clamp's bounds in order.
        return s.flexible > 0 ? std::max(s.min, innerWidth) : std::clamp(innerWidth, s.min, std::max(s.min, s.preferred));
    }
    return s.preferred;  // a row: the along-axis pass decides; preferred is the best guess
}

// Along the group's axis the children's sizes add up; across it the largest one decides. Nested
// groups are measured through the same call, by way of ChildSizes and LayoutSizesOf.
UiLayoutSizes HorizontalOrVerticalLayoutGroup::GetLayoutSizes(RectAxis axis, float other, const UiLayoutEnv& env) {
    const auto children = LayoutChildren(gameObject());
    const bool along = axis == AlongAxis();
    const int i = static_cast<int>(axis);
    const float pad = i == H ? padding.left + padding.right : padding.top + padding.bottom;
    UiLayoutSizes out;
    // Meaningful only for the vertical query, where the other axis is the group's width; the
    // horizontal query passes 0 on to its children.
    const float innerWidth = std::max(0.0f, other - (padding.left + padding.right));
    for (RectTransform* c : children) {
        const float childOther = axis == RectAxis::Vertical ? ChildWidthFor(*c, innerWidth, env) : 0.0f;
        const UiLayoutSizes s = ChildSizes(*c, axis, childOther, env);
        if (along) {
            out.min += s.min;
            out.preferred += s.preferred;
            out.flexible += s.flexible;
        } else {
            out.min = std::max(out.min, s.min);
            out.preferred = std::max(out.preferred, s.preferred);
            out.flexible = std::max(out.flexible, s.flexible);
        }
    }
    // Gaps lie between children only, so three children add two spacings and a single child adds
    // none.
    if (along && children.size() > 1) {
        out.min += spacing * float(children.size() - 1);
        out.preferred += spacing * float(children.size() - 1);
    }
    out.min += pad;
    out.preferred += pad;
    // Groups pass on their children's flexibility only when they control it.
    if (!Controls(axis)) out.flexible = 0.0f;
    return out;
}

// Works in two passes, widths and then heights, and writes to the children only at the end. Until
// then, children the group does not control can still be read at their current size.
void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self, const UiLayoutEnv& env) {
    const auto children = LayoutChildren(gameObject(), reverseArrangement);
    if (children.empty()) return;
    const UiRectF r = self.rect();
    const glm::vec2 inner{std::max(0.0f, r.w - padding.left - padding.right),
                          std::max(0.0f, r.h - padding.top - padding.bottom)};
    const glm::vec2 align = AnchorFraction(childAlignment);  // x from left, y from top
    const int a = static_cast<int>(AlongAxis());
    const size_t n = children.size();
    std::vector<glm::vec2> size(n), offset(n);

    // Widths before heights: a height may depend on the width.
    for (int axis : {H, V}) {
        const RectAxis ax = static_cast<RectAxis>(axis);
        std::vector<UiLayoutSizes> s(n);
        // The vertical pass hands each child the width it was just given, so wrapped text reports
        // the height for that width.
        for (size_t k = 0; k < n; ++k) s[k] = ChildSizes(*children[k], ax, axis == V ? size[k].x : 0.0f, env);
        if (axis == a) {
            // Both totals start with the gaps, so the comparisons below concern the whole run of
            // children.
            float totalMin = spacing * float(n - 1), totalPref = totalMin, totalFlex = 0.0f;
            for (const auto& e : s) {
                totalMin += e.min;
                totalPref += e.preferred;
                totalFlex += e.flexible;
            }
            std::vector<float> slot(n);
            float start = 0.0f;
            if (inner[axis] < totalPref) {
                // Too little room: between minimum and preferred sizes.
                const float t = totalPref > totalMin
                                    ? std::clamp((inner[axis] - totalMin) / (totalPref - totalMin), 0.0f, 1.0f)
                                    : 0.0f;
                // Each child gives up the same fraction of its own range. Two children with
                // minimum 50 and preferred 100, spacing 10 and 160 of room give t = (160 - 110) /
                // (210 - 110) = 0.5, so 75 each. Below the total minimum t stays 0 and the
                // children overflow.
                for (size_t k = 0; k < n; ++k) slot[k] = s[k].min + (s[k].preferred - s[k].min) * t;
            } else {
                const float extra = inner[axis] - totalPref;
                // Spare room is shared by flexible weight. The same two children in 300 leave 90
                // over; weights 1 and 2 make the slots 130 and 160, which with the gap fill the
                // 300 exactly.
                for (size_t k = 0; k < n; ++k)
                    slot[k] = s[k].preferred + (totalFlex > 0 ? extra * s[k].flexible / totalFlex : 0.0f);
                // With no flexible child the run keeps its preferred length and is shifted as a
                // block; centred, 90 of spare room starts it at 45.
                if (totalFlex <= 0) start = extra * align[axis];
            }
            float pos = start;
            for (size_t k = 0; k < n; ++k) {
                // A slot is the room reserved, which may differ from the child's size. A child the
                // group does not control keeps its size and is aligned within its slot, while the
                // next position advances by the whole slot.
                const float own = Controls(ax) ? slot[k] : CurrentSize(*children[k])[axis];
                size[k][axis] = own;
                offset[k][axis] = pos + (slot[k] - own) * align[axis];
                pos += slot[k] + spacing;
            }
        } else {
            for (size_t k = 0; k < n; ++k) {
                float own;
                if (Controls(ax)) {
                    // Same rule as ChildWidthFor uses for a column, so the width assumed when
                    // measuring agrees with the one given here.
                    own = s[k].flexible > 0 ? std::max(s[k].min, inner[axis])
                                            : std::clamp(inner[axis], s[k].min, std::max(s[k].min, s[k].preferred));
                } else {
                    own = CurrentSize(*children[k])[axis];
                }
                size[k][axis] = own;
                // An oversized child makes this difference negative, so a centred one sticks out
                // evenly on both sides.
                offset[k][axis] = (inner[axis] - own) * align[axis];
            }
        }
    }
    // Offsets so far are relative to the padded area, so left and top padding are added last.
    for (size_t k = 0; k < n; ++k)
        Place(*children[k], offset[k] + glm::vec2(padding.left, padding.top), size[k]);
}

// ------------------------------------------------------------ grid

void GridLayoutGroup::HashLayout(LayoutHasher& hash) const {
    LayoutGroup::HashLayout(hash);
    hash.Add(cellSize);
    hash.Add(spacing);
    hash.Add(startAxis);
    hash.Add(constraint);
    hash.Add(constraintCount);
}

// Answers columns and rows for the given count. An empty grid is 0 by 0; otherwise both are at
// least 1, which Arrange needs because it divides by them.
glm::ivec2 GridLayoutGroup::GridShape(int count, float innerWidth, float innerHeight) const {
    if (count <= 0) return {0, 0};
    const int k = std::max(1, constraintCount);
    int cols = 1, rows = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            cols = std::min(k, count);
            // Integer division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
            rows = (count + k - 1) / k;
            break;
        case Constraint::FixedRowCount:
            rows = std::min(k, count);
            cols = (count + k - 1) / k;
            break;
        case Constraint::Flexible:
            if (startAxis == StartAxis::Horizontal) {
                // One spacing is added to the width because the last column has no gap after it:
                // cells of 100 with gaps of 10 in 320 give 330 / 110 = 3. The small addition stops
                // rounding errors from dropping a column that fits exactly.
                cols = std::max(1, int(std::floor((innerWidth + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
                // No more columns than children, so that the block aligned in Arrange has no empty
                // columns at its end.
                cols = std::min(cols, count);
                rows = (count + cols - 1) / cols;
            } else {
                rows = std::max(1, int(std::floor((innerHeight + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
                rows = std::min(rows, count);
                cols = (count + rows - 1) / rows;
            }
            break;
    }
    return {cols, rows};
}

UiLayoutSizes GridLayoutGroup::GetLayoutSizes(RectAxis axis, float other, const UiLayoutEnv&) {
    const int n = int(LayoutChildren(gameObject()).size());
    UiLayoutSizes out;
    // Zero cells take no room; without the check, the gap term would count -1 gaps.
    auto extent = [](int cells, float cell, float gap) { return cells > 0 ? cells * cell + (cells - 1) * gap : 0.0f; };
    if (axis == RectAxis::Horizontal) {
        int minCols = 1, prefCols = 1;
        if (constraint == Constraint::FixedColumnCount) {
            minCols = prefCols = std::min(std::max(1, constraintCount), std::max(n, 1));
        } else if (constraint == Constraint::FixedRowCount) {
            minCols = prefCols = (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount);
        } else {
            // A flexible grid prefers a roughly square shape, so 7 children ask for 3 columns,
            // while its minimum stays at a single column.
            prefCols = std::max(1, int(std::ceil(std::sqrt(float(n)))));
        }
        out.min = padding.left + padding.right + extent(n ? minCols : 0, cellSize.x, spacing.x);
        out.preferred = padding.left + padding.right + extent(n ? prefCols : 0, cellSize.x, spacing.x);
    } else {
        // The height follows from the width, which is already known in this query. The inner
        // height is not, so 0 is passed.
        const glm::ivec2 shape = GridShape(n, std::max(0.0f, other - padding.left - padding.right), 0.0f);
        int rows = shape.y;
        // Filling by columns would derive the rows from that unknown height, so the square
        // estimate replaces them.
        if (constraint == Constraint::Flexible && startAxis == StartAxis::Vertical)
            rows = std::max(1, int(std::ceil(std::sqrt(float(n)))));
        out.min = out.preferred = padding.top + padding.bottom + extent(n ? rows : 0, cellSize.y, spacing.y);
    }
    return out;
}

void GridLayoutGroup::Arrange(RectTransform& self, const UiLayoutEnv&) {
    const auto children = LayoutChildren(gameObject(), reverseArrangement);
    const int n = int(children.size());
    if (n == 0) return;
    const UiRectF r = self.rect();
    const glm::vec2 inner{std::max(0.0f, r.w - padding.left - padding.right),
                          std::max(0.0f, r.h - padding.top - padding.bottom)};
    const glm::ivec2 shape = GridShape(n, inner.x, inner.y);
    const glm::vec2 block{shape.x * cellSize.x + (shape.x - 1) * spacing.x,
                          shape.y * cellSize.y + (shape.y - 1) * spacing.y};
    // The whole block of cells is aligned, not each row, so an incomplete last row still starts at
    // the block's first column. A block larger than the inner area gives a negative start unless
    // aligned to the left or top.
    const glm::vec2 start = (inner - block) * AnchorFraction(childAlignment);
    for (int k = 0; k < n; ++k) {
        // Horizontal start fills row by row: with 3 columns, child 4 lands in column 1, row 1.
        // Vertical start fills column by column: with 2 rows, child 3 lands in column 1, row 1.
        const int col = startAxis == StartAxis::Horizontal ? k % shape.x : k / shape.y;
        const int row = startAxis == StartAxis::Horizontal ? k / shape.x : k % shape.y;
        const glm::vec2 off = start + glm::vec2(padding.left, padding.top) +
                              glm::vec2(col * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y));
        // Each child gets exactly the cell size; its own minimum and preferred sizes play no part
        // in a grid.
        Place(*children[size_t(k)], off, cellSize);
    }
}

// ------------------------------------------------------------ element / fitter

UiLayoutSizes LayoutElement::GetLayoutSizes(RectAxis axis, float, const UiLayoutEnv&) {
    if (axis == RectAxis::Horizontal) return {minWidth, preferredWidth, flexibleWidth};
    return {minHeight, preferredHeight, flexibleHeight};
}

// Watched only while enabled, in step with LayoutSizesOf and LayoutChildren, which both disregard
// a disabled element.
void LayoutElement::OnEnable() { UiSystem::WatchLayoutInput(*this, *this); }
void LayoutElement::OnDisable() { UiSystem::UnwatchLayoutInput(*this, *this); }

void LayoutElement::HashLayout(LayoutHasher& hash) const {
    // Comes along with the sizes because switching it adds the child to its group or takes it out,
    // which moves the siblings too.
    hash.Add(ignoreLayout);
    hash.Add(minWidth);
    hash.Add(minHeight);
    hash.Add(preferredWidth);
    hash.Add(preferredHeight);
    hash.Add(flexibleWidth);
    hash.Add(flexibleHeight);
}

void ContentSizeFitter::OnEnable() { UiSystem::WatchLayoutInput(*this, *this); }
void ContentSizeFitter::OnDisable() { UiSystem::UnwatchLayoutInput(*this, *this); }

void ContentSizeFitter::HashLayout(LayoutHasher& hash) const {
    hash.Add(horizontalFit);
    hash.Add(verticalFit);
}

}  // namespace tb
