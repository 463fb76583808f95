// Rectangle and alignment helpers.
#include "platform/ui/UiTypes.h"

#include <algorithm>

namespace tb {

UiRectF UiRectF::Intersect(const UiRectF& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Clamping gives rectangles that don't overlap a zero size instead of a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

glm::vec2 AnchorFraction(TextAnchor anchor) {
    // Relies on the enum listing three rows of three: LowerCenter is 7, so column 1 gives 0.5 and
    // row 2 gives 1.
    const int i = static_cast<int>(anchor);
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

}  // namespace tb
