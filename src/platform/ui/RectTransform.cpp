// Rect transforms: matrices, corners and the size helpers.
#include "platform/ui/RectTransform.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiMath.h"

namespace tb {

namespace {
// Nearest rect transform above an object (objects without one pass through).
RectTransform* ParentRect(const GameObject& g) {
    for (GameObject* p = g.parent(); p; p = p->parent())
        if (auto* rt = p->GetComponent<RectTransform>()) return rt;
    return nullptr;
}
}  // namespace

// Solves size = sizeDelta + parent size * anchor span for sizeDelta. With a 400-wide parent,
// anchors 0.25 to 0.75 and a wanted size of 300, the span covers 200 and sizeDelta becomes 100.
// With neither a rect above nor a canvas the parent counts as zero-sized, so sizeDelta takes the
// whole size.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const int i = static_cast<int>(axis);
    glm::vec2 parentSize(0.0f);
    if (RectTransform* p = ParentRect(gameObject())) {
        parentSize = p->rect().Size();
    } else if (Canvas* c = canvas()) {
        parentSize = c->size();
    }
    glm::vec2 d = sizeDelta_;
    d[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    Set(sizeDelta_, d);
}

glm::mat3 RectTransform::LocalMatrix() const {
    // The canvas itself is never scaled or turned: it is the screen.
    if (gameObject().GetComponent<Canvas>()) return uimath::Translate(pivotInParent());
    const Transform& t = gameObject().transform();
    const glm::quat q = t.localRotation();
    // A turn about z alone has z = sin(angle/2) and w = cos(angle/2), so doubling the atan2 gives
    // the angle back: for 90 degrees both are about 0.707, atan2 gives 45 and the result is 90.
    const float angle = 2.0f * std::atan2(q.z, q.w);
    const glm::vec3 s = t.localScale();
    // The rightmost factor acts first: points are scaled, then turned, then moved. The own frame
    // has its origin at the pivot, so scale and rotation leave the pivot in place.
    glm::mat3 m = uimath::Translate(pivotInParent());
    if (std::abs(angle) > 1e-6f) m = m * uimath::Rotate(angle);
    if (s.x != 1.0f || s.y != 1.0f) m = m * uimath::Scale({s.x, s.y});
    return m;
}

glm::mat3 RectTransform::LocalToCanvasMatrix() const {
    glm::mat3 m = LocalMatrix();
    if (gameObject().GetComponent<Canvas>()) return m;
    // Each ancestor's matrix goes on the left, because the point passes from the inner frame to
    // the outer one. The canvas's own matrix is still included before the loop stops.
    for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
        auto* rt = p->GetComponent<RectTransform>();
        if (rt) m = rt->LocalMatrix() * m;
        if (p->GetComponent<Canvas>()) break;
    }
    return m;
}

std::array<glm::vec2, 4> RectTransform::GetCanvasCorners() const {
    const glm::mat3 m = LocalToCanvasMatrix();
    const UiRectF& r = rect_;
    return {uimath::Apply(m, {r.x, r.y}), uimath::Apply(m, {r.x, r.y + r.h}), uimath::Apply(m, {r.x + r.w, r.y + r.h}),
            uimath::Apply(m, {r.x + r.w, r.y})};
}

std::array<glm::vec2, 4> RectTransform::GetScreenCorners() const {
    auto corners = GetCanvasCorners();
    // With no canvas above, the corners stay in canvas units.
    if (Canvas* c = canvas())
        for (auto& p : corners) p = c->CanvasToScreen(p);
    return corners;
}

UiRectF RectTransform::ScreenRect() const {
    const auto c = GetScreenCorners();
    // A rotated rect gets a box larger than itself: a 100 by 100 square turned by 45 degrees spans
    // about 141 each way.
    glm::vec2 mn = c[0], mx = c[0];
    for (const auto& p : c) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return UiRectF::FromMinMax(mn, mx);
}

glm::vec2 RectTransform::CanvasPosition() const { return uimath::Apply(LocalToCanvasMatrix(), {0.0f, 0.0f}); }

void RectTransform::SetCanvasPosition(glm::vec2 canvasPoint) {
    // Parent frame -> canvas; move the pivot by the difference seen there.
    glm::mat3 parent(1.0f);
    // A canvas object starts from null, so the parent frame stays the identity.
    for (GameObject* p = gameObject().GetComponent<Canvas>() ? nullptr : gameObject().parent(); p; p = p->parent()) {
        if (auto* rt = p->GetComponent<RectTransform>()) parent = rt->LocalMatrix() * parent;
        if (p->GetComponent<Canvas>()) break;
    }
    // An ancestor scaled to zero on x or y has no inverse, so the position is left unchanged.
    if (std::abs(uimath::Determinant2(parent)) < 1e-12f) return;
    const glm::vec2 target = uimath::Apply(glm::inverse(parent), canvasPoint);
    // pivotInParent() already follows anchoredPosition, so repeated calls agree without a layout
    // in between: a pivot at x 10 wanted at 25 moves by 15, and a second call moves it by 0.
    SetAnchoredPosition(anchoredPosition_ + (target - pivotInParent()));
}

Canvas* RectTransform::canvas() const {
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) return c;
    return nullptr;
}

void RectTransform::MarkLayoutDirty() {
    // A component being set up before it is attached has no canvas yet.
    if (attached()) Canvas::MarkLayoutDirtyAt(gameObject());
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    // Drawing and hit-testing follow at once (pivotInParent); only a group
    // that places this object must put it back in its slot.
    if (attached())
        if (GameObject* p = gameObject().parent()) Canvas::MarkChildrenDirtyAt(*p);
}

void RectTransform::OnEnable() { MarkLayoutDirty(); }
void RectTransform::OnDisable() {
    // The parent is marked rather than this object, since a group there skips inactive children
    // and may have to close the gap.
    if (GameObject* p = gameObject().parent()) Canvas::MarkChildrenDirtyAt(*p);
}
void RectTransform::OnTransformParentChanged() { MarkLayoutDirty(); }
void RectTransform::OnTransformChildrenChanged() { Canvas::MarkChildrenDirtyAt(gameObject()); }

RectTransform& RectOf(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

GameObject& CreateUiObject(GameObject& parent, std::string name) {
    GameObject& g = parent.CreateChild(std::move(name));
    g.AddComponent<RectTransform>();
    return g;
}

}  // namespace tb
