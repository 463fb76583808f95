// Scroll lists: dragging, inertia, elastic or clamped ends, normalised
// position.
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiMath.h"

namespace tb {

namespace {
// Turns a pull past the end into the smaller distance shown. The result keeps the sign of the pull
// and approaches viewSize without reaching it: in a 400-unit view a pull of 400 gives (1 - 1/1.55)
// * 400, about 142. An empty view returns 0 before it can become a divisor.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0.0f;
    return (1.0f - 1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}
// Critically damped spring towards a target (the common SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps a zero smoothTime from dividing by zero below.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates e^-x, and stays between 0 and 1 for positive x, so a long frame cannot make the
    // spring blow up.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        // The output was just set to the target, so this leaves the velocity at zero and the
        // spring at rest.
        velocity = dt > 0 ? (output - target) / dt : 0.0f;
    }
    return output;
}
}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject().GetComponent<RectTransform>();
}

// Both rects come out in the viewport's own frame, so they can be compared edge by edge even when
// content and viewport have different parents or scales. Without content or a viewport, bounds
// stays empty.
void ScrollRect::Bounds(UiRectF& view, UiRectF& bounds) const {
    RectTransform* v = ViewRect();
    RectTransform* c = content.Get();
    view = v ? v->rect() : UiRectF{};
    bounds = UiRectF{};
    if (!v || !c) return;
    const glm::mat3 toView = glm::inverse(v->LocalToCanvasMatrix()) * c->LocalToCanvasMatrix();
    bounds = uimath::ApplyRect(toView, c->rect());
    // Content smaller than the view behaves as if it were view-sized,
    // grown about its pivot (a short list stays at its top).
    for (int i = 0; i < 2; ++i) {
        const float excess = view.Size()[i] - bounds.Size()[i];
        if (excess > 0) {
            // The pivot decides which side grows. A 100-high content with pivot y 1 in a 400-high
            // view has an excess of 300: the bottom drops by 300 and the top stays. Pivot 0.5
            // would add 150 on each side.
            const float p = c->pivot()[i];
            if (i == 0) {
                bounds.x -= excess * p;
                bounds.w += excess;
            } else {
                bounds.y -= excess * p;
                bounds.h += excess;
            }
        }
    }
}

// Returns the shift that would close the gap between content and view edges if the content first
// moved by delta; zero means no correction.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    UiRectF view, bounds;
    Bounds(view, bounds);
    const glm::vec2 mn = bounds.Min() + delta, mx = bounds.Max() + delta;
    const bool axisOn[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!axisOn[i]) continue;
        const float minOffset = view.Min()[i] - mn[i];
        const float maxOffset = view.Max()[i] - mx[i];
        // With a view from 0 to 400 and bounds from 50 to 650, a gap of 50 opens at the low end
        // and the offset is -50. Bounds are at least view-sized, so gaps at both ends cannot occur
        // together and one branch is enough. The 0.001 tolerance ignores rounding.
        if (minOffset < -0.001f) {
            offset[i] = minOffset;
        } else if (maxOffset > 0.001f) {
            offset[i] = maxOffset;
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    glm::vec2 p = c->anchoredPosition();
    if (horizontal) p.x = position.x;
    if (vertical) p.y = position.y;
    c->SetAnchoredPosition(p);
}

// The result tells whether the point could be converted, not whether it lies inside the view, so a
// drag goes on when the pointer leaves the viewport.
bool ScrollRect::PointerInView(glm::vec2 screen, glm::vec2& local) const {
    RectTransform* v = ViewRect();
    Canvas* cv = v ? v->canvas() : nullptr;
    if (!cv) return false;
    const glm::mat3 m = v->LocalToCanvasMatrix();
    if (std::abs(uimath::Determinant2(m)) < 1e-12f) return false;
    local = uimath::Apply(glm::inverse(m), cv->ScreenToCanvas(screen));
    return true;
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* c = content.Get();
    // From where the finger went down, so the list follows it exactly.
    if (!c || !PointerInView(e.pressPosition, pointerStart_)) return;
    // Any pending layout runs first, so the start position is not read from before it.
    if (Canvas* cv = c->canvas()) cv->UpdateLayout();
    contentStart_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* c = content.Get();
    glm::vec2 local;
    if (!dragging_ || !c || !PointerInView(e.position, local)) return;
    // Measured from the start of the drag rather than added up per event, so bringing the pointer
    // back also brings the content back, even after the ends held it.
    glm::vec2 position = contentStart_ + (local - pointerStart_);
    const glm::vec2 offset = CalculateOffset(position - c->anchoredPosition());
    // The offset first pins the content to its end; an elastic list then gives part of the pull
    // back. Pulled 400 past the end of a 400-unit view, it shows a gap of about 142.
    position += offset;
    if (movementType == MovementType::Elastic) {
        UiRectF view, bounds;
        Bounds(view, bounds);
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.w);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.h);
    }
    SetContentPosition(position);
}

// The velocity is kept, so LateUpdate carries the list on from here.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    if (Canvas* cv = c->canvas()) cv->UpdateLayout();
    const float dt = engine().time().deltaTime();
    // A zero time step would divide by zero in the velocity estimate below.
    if (dt <= 0) return;
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (!dragging_ && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        glm::vec2 position = c->anchoredPosition();
        for (int i = 0; i < 2; ++i) {
            // Each axis picks its own motion: one past its end springs back, while the other may
            // still glide.
            if (movementType == MovementType::Elastic && offset[i] != 0) {
                float speed = velocity_[i];
                position[i] = SmoothDamp(position[i], position[i] + offset[i], speed, elasticity, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity_[i] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at a rate
                // of 0.25, a speed of 1000 falls to 500 after half a second, in one step or in
                // many.
                velocity_[i] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[i]) < 1.0f) velocity_[i] = 0.0f;
                position[i] += velocity_[i] * dt;
            } else {
                velocity_[i] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    if (dragging_ && inertia && hasPrev_) {
        const glm::vec2 v = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the measured speed so that one uneven frame does not set the release
        // speed. A 0.02 s frame counts for 20 percent; from 0.1 s the new speed replaces the old.
        velocity_ += (v - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    if (!horizontal) velocity_.x = 0;
    if (!vertical) velocity_.y = 0;
    // Recorded after this frame's movement and also between drags, so a new drag has a recent
    // position to measure from.
    prevPosition_ = c->anchoredPosition();
    hasPrev_ = true;
}

glm::vec2 ScrollRect::normalizedPosition() const {
    UiRectF view, bounds;
    Bounds(view, bounds);
    glm::vec2 out(0.0f);
    for (int i = 0; i < 2; ++i) {
        const float hidden = bounds.Size()[i] - view.Size()[i];
        // 0 means the low edges meet, 1 the high edges; with y up, vertical 1 is the top. A view
        // from 0 to 400 over bounds from -150 to 850 hides 600 and gives 0.25. An axis with
        // nothing hidden reports 0.
        if (hidden > 0.001f) out[i] = (view.Min()[i] - bounds.Min()[i]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* c = content.Get();
    if (!c) return;
    if (Canvas* cv = c->canvas()) cv->UpdateLayout();
    UiRectF view, bounds;
    Bounds(view, bounds);
    const float hidden = bounds.Size()[axis] - view.Size()[axis];
    // The inverse of normalizedPosition: 0.25 of 600 hidden units puts the low edge at -150. The
    // value is not clamped, so one outside 0 to 1 places the content past its end.
    const float wantMin = view.Min()[axis] - value * std::max(0.0f, hidden);
    glm::vec2 p = c->anchoredPosition();
    p[axis] += wantMin - bounds.Min()[axis];
    c->SetAnchoredPosition(p);
    // Stops a running glide from carrying the content away from the position just set.
    velocity_[axis] = 0.0f;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
    SetNormalized(0, value.x);
    SetNormalized(1, value.y);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }

void ScrollRect::OnCloned(const CloneMap& map) {
    map.Remap(content);
    map.Remap(viewport);
}

}  // namespace tb
