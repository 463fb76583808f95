// Focus targets, spatial moves and the focus ring.
#include "platform/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiMath.h"
#include "platform/ui/UiSystem.h"

namespace tb {

namespace {

glm::vec2 DirectionVector(FocusDirection d) {
    switch (d) {
        case FocusDirection::Up:
            return {0.0f, -1.0f};  // screen pixels grow downwards
        case FocusDirection::Down:
            return {0.0f, 1.0f};
        case FocusDirection::Left:
            return {-1.0f, 0.0f};
        case FocusDirection::Right:
            return {1.0f, 0.0f};
        case FocusDirection::None:
            break;
    }
    return {0.0f, 0.0f};
}

bool IsUnder(const GameObject* object, const GameObject* scope) {
    // The scope counts as being under itself. A null scope contains nothing.
    for (const GameObject* g = object; g; g = g->parent())
        if (g == scope) return true;
    return false;
}

UiRectF VisiblePart(const Canvas& canvas, const UiNodeInfo& n) {
    if (n.alpha <= 0.0f) return {};
    const glm::mat3 toScreen = canvas.CanvasToScreenMatrix() * n.toCanvasDrawn;
    // A button scaled to nothing has no visible part; the empty rect returned makes the caller
    // reject it.
    if (std::abs(uimath::Determinant2(toScreen)) < 1e-12f) return {};
    UiRectF r = uimath::ApplyRect(toScreen, n.localRect);
    const glm::vec2 screen = canvas.screenSize();
    r = r.Intersect({0.0f, 0.0f, screen.x, screen.y});
    if (n.clipped) r = r.Intersect(n.clip);
    return r;
}

// The corner radius the button looks to have: its own image's, else (a
// clear hit area over a look of its own, like a tab with a selected and an
// unselected look) that of an active child image that fills it.
float LookRadius(const GameObject& button) {
    const auto* own = button.GetComponent<Image>();
    // A radius of 0 on the button's own image does not end the search: a child that fills the
    // button may be what is seen. The first such child decides, even when its radius is 0. The
    // result is in canvas units.
    if (own && own->isActiveAndEnabled() && own->cornerRadius > 0.0f) return own->cornerRadius;
    for (const auto& child : button.children()) {
        if (!child->activeSelf()) continue;
        const auto* image = child->GetComponent<Image>();
        const auto* rect = child->GetComponent<RectTransform>();
        if (!image || !image->isActiveAndEnabled() || !rect) continue;
        if (rect->anchorMin() == glm::vec2(0.0f) && rect->anchorMax() == glm::vec2(1.0f) &&
            rect->sizeDelta() == glm::vec2(0.0f))
            return image->cornerRadius;
    }
    return 0.0f;
}

}  // namespace

FocusDirection FocusRepeat::Step(FocusDirection held, float dt) {
    if (held == FocusDirection::None) {
        // Forgetting the direction on release makes the next press step at once, even in the same
        // direction.
        held_ = held;
        return FocusDirection::None;
    }
    // A new direction steps immediately and then waits the longer `delay`; sliding from left to up
    // without releasing counts as new too.
    if (held != held_) {
        held_ = held;
        wait_ = delay;
        return held;
    }
    wait_ -= dt;
    // The small tolerance lets a wait that rounding left just above zero count as over, instead of
    // costing another frame.
    if (wait_ > 1e-4f) return FocusDirection::None;
    // Adding instead of assigning carries a small overshoot into the next wait and keeps the
    // average rate: with an interval of 0.1, a wait of -0.02 becomes 0.08. After a long frame,
    // -0.25 becomes -0.15, which the next line resets to 0.1.
    wait_ += interval;
    if (wait_ <= 0.0f) wait_ = interval;  // a long frame steps once, never in bursts
    return held;
}

void FocusNavigator::SetScope(GameObject* scope) {
    // Setting the same scope again keeps the focus. A real change clears it together with
    // hadFocus_, so Validate picks nothing in the new scope until something is focused there.
    if (scope == scope_.Get()) return;
    scope_ = scope;
    Clear();
}

bool FocusNavigator::AsTarget(const Canvas& canvas, const UiNodeInfo& n, FocusTarget& out) const {
    auto* b = n.object->GetComponent<Button>();
    if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) return false;
    // These come from the walk and so include the groups above the button.
    if (!n.interactable || !n.blocksRaycasts || !IsUnder(n.object, scope_.Get())) return false;
    const UiRectF r = VisiblePart(canvas, n);
    if (r.Empty()) return false;
    // Covered: something else takes a press at the centre.
    const UiRaycastHit hit = ui_.Raycast(r.Center());
    // The ray may hit a graphic on a child, so the object that would receive the press is
    // compared, not the hit object itself. `r` is already cut to the visible part, so a half
    // scrolled-out button is probed in the middle of what still shows.
    if (!hit || UiSystem::FindPointerTarget(hit.object) != n.object) return false;
    out = {b, r};
    return true;
}

std::vector<FocusTarget> FocusNavigator::Targets() const {
    std::vector<FocusTarget> list;
    GameObject* scope = scope_.Get();
    if (!scope || !scope->activeInHierarchy()) return list;
    // AsTarget reads laid-out rects and casts rays, so pending layout has to be settled first.
    ui_.UpdateLayout();
    // The list follows the service's canvas order and then draw order; FocusFirst relies on it for
    // what comes first.
    for (Canvas* c : ui_.Canvases()) {
        c->ForEachNode([&](const UiNodeInfo& n) {
            FocusTarget t;
            if (AsTarget(*c, n, t)) list.push_back(t);
        });
    }
    return list;
}

bool FocusNavigator::FocusedIsTarget(FocusTarget& out) const {
    // From the button up, without walking its canvas: this runs every frame.
    Button* b = focused_.Get();
    GameObject* scope = scope_.Get();
    if (!b || !scope || !scope->activeInHierarchy() || !b->isActiveAndEnabled() || !b->IsInteractable())
        return false;
    GameObject& g = b->gameObject();
    if (!IsUnder(&g, scope)) return false;
    auto* rect = g.GetComponent<RectTransform>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas || !canvas->isActiveAndEnabled()) return false;
    if (EffectiveGroupAlpha(g) <= 0.0f || !EffectiveGroupInteractable(g)) return false;
    // Repeats by hand what the walk does for blocksRaycasts. A group that ignores its parents is
    // tested before the climb ends, because its own flag still counts.
    for (const GameObject* p = &g; p; p = p->parent()) {
        const auto* group = p->GetComponent<CanvasGroup>();
        if (group && group->isActiveAndEnabled()) {
            if (!group->blocksRaycasts) return false;
            if (group->ignoreParentGroups) break;
        }
        if (p->GetComponent<Canvas>()) break;
    }
    ui_.UpdateLayout();
    const glm::vec2 screen = canvas->screenSize();
    // Cut to the screen but not to clip rectangles, unlike VisiblePart. A button whose centre is
    // scrolled out of its viewport therefore fails the ray below and sends Validate to the full
    // search.
    const UiRectF r = rect->ScreenRect().Intersect({0.0f, 0.0f, screen.x, screen.y});
    if (r.Empty()) return false;
    // Covered or clipped away: the press at the centre goes elsewhere.
    const UiRaycastHit hit = ui_.Raycast(r.Center());
    if (!hit || UiSystem::FindPointerTarget(hit.object) != &g) return false;
    out = {b, r};
    return true;
}

Button* FocusNavigator::focused() const {
    return focused_.Get();
}

bool FocusNavigator::Focus(Button* button) {
    // Succeeds only for a button that could take a press now; otherwise, and for null, the present
    // focus stays as it is.
    for (const FocusTarget& t : Targets())
        if (t.button == button) {
            focused_ = button;
            hadFocus_ = true;
            lastCentre_ = t.rect.Center();
            return true;
        }
    return false;
}

Button* FocusNavigator::FocusFirst() {
    const std::vector<FocusTarget> list = Targets();
    const FocusTarget* pick = nullptr;
    for (const FocusTarget& t : list)
        if (t.button->focusDefault) {
            pick = &t;
            break;
        }
    // No button asks for the focus, so the first in list order gets it.
    if (!pick && !list.empty()) pick = &list.front();
    if (!pick) {
        Clear();
        return nullptr;
    }
    focused_ = pick->button;
    hadFocus_ = true;
    lastCentre_ = pick->rect.Center();
    return pick->button;
}

int FocusNavigator::PickNeighbour(const std::vector<UiRectF>& rects, int from, FocusDirection direction) {
    if (from < 0 || size_t(from) >= rects.size() || direction == FocusDirection::None) return -1;
    const glm::vec2 d = DirectionVector(direction);
    const glm::vec2 origin = rects[size_t(from)].Center();
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
        if (int(i) == from) continue;
        const glm::vec2 v = rects[i].Center() - origin;
        // `along` is the distance in the wanted direction and `across` the sideways offset, both
        // in pixels because `d` has length one.
        const float along = v.x * d.x + v.y * d.y;
        const float across = std::abs(v.x * d.y - v.y * d.x);
        // Ahead, and within 60 degrees of the direction (a wider cone
        // jumps to a corner's close button from the end of a row).
        if (along <= 0.5f || across > along * 1.732f) continue;
        // Sideways offset costs double. Moving right, a centre at (100, 30) scores 160 and one at
        // (150, 0) scores 150, so the straight one wins although it is farther. On a tie the
        // earlier index stays.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

bool FocusNavigator::Move(FocusDirection direction) {
    const std::vector<FocusTarget> list = Targets();
    int from = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].button == focused_.Get()) from = int(i);
    // With nothing focused, or a focus that is no longer a target, the first move only brings the
    // focus up and does not step.
    if (from < 0) return FocusFirst() != nullptr;
    std::vector<UiRectF> rects;
    rects.reserve(list.size());
    for (const FocusTarget& t : list) rects.push_back(t.rect);
    // `rects` is built in the order of `list`, so the index returned fits both.
    const int to = PickNeighbour(rects, from, direction);
    if (to < 0) return false;
    focused_ = list[size_t(to)].button;
    lastCentre_ = list[size_t(to)].rect.Center();
    return true;
}

bool FocusNavigator::Press() {
    Button* b = focused_.Get();
    if (!b) return false;
    // True means a button was focused, not that it clicked: Click does nothing on one that is not
    // interactable.
    b->Click();
    return true;
}

void FocusNavigator::Validate() {
    // The usual case, cheaply: the focused button still takes a press.
    if (FocusTarget still; FocusedIsTarget(still)) {
        lastCentre_ = still.rect.Center();
        return;
    }
    // Focus is restored only where there was some before; a screen used by pointer alone never
    // gains one here.
    if (!hadFocus_) return;
    const std::vector<FocusTarget> list = Targets();
    const FocusTarget* pick = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const FocusTarget& t : list) {
        // Squared distance is enough for comparing. The nearest target to where the focus last was
        // takes over, so the ring moves as little as possible when its button goes away.
        const glm::vec2 v = t.rect.Center() - lastCentre_;
        const float dist = v.x * v.x + v.y * v.y;
        if (dist < best) {
            best = dist;
            pick = &t;
        }
    }
    // With no target left the focus is empty, but hadFocus_ and lastCentre_ stay, so a later call
    // picks the focus up again once a target appears.
    focused_ = pick ? pick->button : nullptr;
    if (pick) lastCentre_ = pick->rect.Center();
}

void FocusNavigator::Clear() {
    focused_.Reset();
    hadFocus_ = false;
}

bool FocusNavigator::RingRect(UiRectF& out, float& cornerRadius, float& canvasScale, float& squash) const {
    const Button* b = focused_.Get();
    if (!b) return false;
    auto* rect = b->gameObject().GetComponent<RectTransform>();
    Canvas* c = rect ? rect->canvas() : nullptr;
    if (!c || !c->isActiveAndEnabled() || !b->gameObject().activeInHierarchy()) return false;
    bool found = false;
    c->ForEachNode([&](const UiNodeInfo& n) {
        // The walk cannot be stopped early, so `found` makes the remaining nodes fall through.
        if (found || n.object != &b->gameObject() || n.alpha <= 0.0f) return;
        const glm::mat3 toScreen = c->CanvasToScreenMatrix() * n.toCanvasDrawn;
        out = uimath::ApplyRect(toScreen, n.localRect);
        // The squash (pressed scale, click bounce, a popup scaling in)
        // shrinks the ring with the button.
        squash = std::sqrt(std::abs(uimath::Determinant2(n.toCanvasDrawn)));
        canvasScale = c->scaleFactor();
        cornerRadius = LookRadius(*n.object) * canvasScale * squash;
        found = true;
    });
    return found && !out.Empty();
}

void FocusNavigator::AppendRing(UiDrawList& out) const {
    if (!ringVisible) return;
    UiRectF r;
    float radius = 0.0f, canvasScale = 1.0f, squash = 1.0f;
    if (!RingRect(r, radius, canvasScale, squash)) return;
    // A dark rim outside a gold band reads on cream, leaf, roof and wood
    // alike; on small screens the band keeps kMinRingPixels.
    const float unit = std::max(canvasScale, kMinRingPixels / kRingWidth) * squash;
    const float width = kRingWidth * unit;
    const float gap = 2.0f * unit;
    auto ring = [&](float grow, float border, glm::vec4 colour) {
        UiDrawItem item;
        item.kind = UiDrawKind::Box;
        // Grows the same amount on every side. The radius grows with it so that the curves stay
        // concentric, while a square button keeps a square ring.
        item.rect = {r.x - grow, r.y - grow, r.w + 2.0f * grow, r.h + 2.0f * grow};
        item.color = glm::vec4(0.0f);
        item.cornerRadius = radius > 0.0f ? radius + grow : 0.0f;
        item.borderWidth = border;
        item.borderColor = colour;
        out.items.push_back(item);
    };
    // The rim goes into the list first, so the band draws over it where they meet. Its box reaches
    // 2 units beyond the band's.
    ring(gap + width + 2.0f * unit, 2.0f * unit + 1.0f, kRingEdge);
    ring(gap + width, width, kRingColor);
}

}  // namespace tb
