// Canvas: scaling, the layout pass, and the draw-order walk shared by
// drawing, hit-testing and automation.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiMath.h"
#include "platform/ui/UiSystem.h"

namespace tb {

namespace {

// Returns the first T whose own enabled flag is set, in component order, or null; a disabled match
// does not hide a later enabled one. The dynamic_cast lets a base type such as LayoutGroup find
// its derived classes. Whether the object itself is active is not tested here: the layout pass and
// the walk skip inactive children themselves.
template <typename T>
T* EnabledComponent(const GameObject& g) {
    for (const auto& c : g.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) return t;
    return nullptr;
}

// Does this object clip what is under it?
bool IsClipper(const GameObject& g) {
    if (EnabledComponent<RectMask2D>(g)) return true;
    auto* rt = g.GetComponent<RectTransform>();
    // `own` is the answer when no viewport is set: the scroll rect's own object then clips. The
    // call for the parent's scroll rect passes false, so a child clips only when it is the named
    // viewport. A viewport is thus recognised on the scroll rect's object or directly under it, no
    // deeper.
    auto viewportOf = [rt](const ScrollRect* s, bool own) {
        if (!s || !s->clipContent) return false;
        RectTransform* v = s->viewport.Get();
        return v ? v == rt : own;
    };
    if (viewportOf(EnabledComponent<ScrollRect>(g), true)) return true;
    return g.parent() && viewportOf(EnabledComponent<ScrollRect>(*g.parent()), false);
}

// Rect of a rect transform inside a parent rect; returns the pivot position.
UiRectF PlaceRect(RectTransform& rt, const UiRectF& parent) {
    // The rect handed back is in the object's own frame, with the pivot at its origin, while
    // pivotPos is in the parent's frame. Example on one axis: a parent from 0 to 1000, anchors 0
    // and 1, sizeDelta -100 and pivot 0.5 give size 900, a pivot at 500 and a rect starting at
    // -450.
    const glm::vec2 aMin = parent.Min() + rt.anchorMin() * parent.Size();
    const glm::vec2 aMax = parent.Min() + rt.anchorMax() * parent.Size();
    const glm::vec2 size = (aMax - aMin) + rt.sizeDelta();
    const glm::vec2 pivotPos = aMin + (aMax - aMin) * rt.pivot() + rt.anchoredPosition();
    const UiRectF r{-rt.pivot().x * size.x, -rt.pivot().y * size.y, size.x, size.y};
    rt.SetLaidOut(r, pivotPos);
    return r;
}

}  // namespace

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // Keeps zero and negative sizes out of the divisions and logarithms below, and the factor
    // above zero for callers that divide by it.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log(screen.x / reference.x);
    const float logH = std::log(screen.y / reference.y);
    // Mixing logarithms treats doubling and halving evenly. With width ratio 2, height ratio 1 and
    // match 0.5 the result is the square root of 2, about 1.414, where a plain average would give
    // 1.5.
    return std::exp(logW + (logH - logW) * m);
}

void Canvas::SetMatchWidthOrHeight(float m) {
    // Clamped before the comparison, so passing 1.7 while the match is already 1 counts as no
    // change and costs no layout.
    m = std::clamp(m, 0.0f, 1.0f);
    if (m == match_) return;
    match_ = m;
    fullLayout_ = true;
}

void Canvas::SetReferenceResolution(glm::vec2 r) {
    if (r == reference_) return;
    reference_ = r;
    fullLayout_ = true;
}

void Canvas::SetScreenSize(glm::vec2 pixels) {
    // This is called every frame, so an unchanged size must return here or the whole tree would be
    // laid out each time.
    if (pixels == screen_) return;
    screen_ = pixels;
    fullLayout_ = true;
}

void Canvas::MarkLayoutDirtyAt(const GameObject& object) {
    // Up to the canvas; while a group arranges the subtree's top (the
    // canvas object's own group is not used), the group's object lays out.
    const GameObject* root = &object;
    // `root` climbs only while each parent in turn is arranged by a group; `g` goes on alone to
    // find the canvas. For a text in a row in a column in a plain panel, root moves from text to
    // row to column and stays there. An object with no canvas above it marks nothing.
    for (const GameObject* g = &object; g; g = g->parent()) {
        if (Canvas* c = g->GetComponent<Canvas>()) {
            c->AddDirtyRoot(*root);
            return;
        }
        const GameObject* p = g->parent();
        if (g == root && p && EnabledComponent<LayoutGroup>(*p) && !p->GetComponent<Canvas>()) root = p;
    }
}

void Canvas::MarkChildrenDirtyAt(const GameObject& object) {
    // Without a group each child is placed from its own anchors, so a sibling coming, going or
    // changing places moves nothing and no mark is needed.
    if (EnabledComponent<LayoutGroup>(object) && !object.GetComponent<Canvas>()) MarkLayoutDirtyAt(object);
}

void Canvas::AddDirtyRoot(const GameObject& object) {
    // Everything hangs off the canvas object's rect, so a mark on it means the whole tree. Once
    // that is set, single roots add nothing and are not collected.
    if (&object == &gameObject()) fullLayout_ = true;
    if (fullLayout_) return;
    for (const auto& h : dirtyRoots_)
        if (h.Get() == &object) return;
    dirtyRoots_.emplace_back(const_cast<GameObject*>(&object));
}

void Canvas::MarkOuterCanvas() {
    // Starts at the parent because a search from this object would stop at this canvas itself.
    // Without a parent there is no outer canvas to tell.
    if (GameObject* p = gameObject().parent()) MarkLayoutDirtyAt(*p);
}

void Canvas::SetSortingOrder(int order) { sortingOrder_ = order; }

glm::vec2 Canvas::size() const { return screen_ / scaleFactor(); }

glm::mat3 Canvas::CanvasToScreenMatrix() const {
    // Scales and flips y first, then moves down by the screen height. With a 540 x 960 screen and
    // scale 0.5, canvas point (100, 200) becomes pixel (50, 860). CanvasToScreen gives the same
    // result for a single point, and ScreenToCanvas is the inverse; the three must change
    // together.
    const float s = scaleFactor();
    return uimath::Translate({0.0f, screen_.y}) * uimath::Scale({s, -s});
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 p) const {
    const float s = scaleFactor();
    return {p.x / s, (screen_.y - p.y) / s};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 c) const {
    const float s = scaleFactor();
    return {c.x * s, screen_.y - c.y * s};
}

UiSystem* Canvas::system() const { return engine().GetService<UiSystem>(); }

UiLayoutEnv Canvas::layoutEnv() const {
    UiLayoutEnv env;
    if (UiSystem* ui = system()) {
        env.text = ui->textEngine();
        env.sprites = ui->sprites();
    }
    return env;
}

void Canvas::Awake() {
    RectOf(gameObject());
    // Without an interface service the size stays as it was, kHeadlessScreen by default.
    if (UiSystem* ui = system()) screen_ = ui->screenSize();
}

void Canvas::OnEnable() {
    fullLayout_ = true;
    MarkOuterCanvas();
    if (UiSystem* ui = system()) ui->Register(*this);
}

void Canvas::OnDisable() {
    MarkOuterCanvas();
    if (UiSystem* ui = system()) ui->Unregister(*this);
}

// ---------------------------------------------------------------- layout

bool Canvas::UpdateLayout() {
    if (UiSystem* ui = system()) {
        // Must come before the dirty check: polling is what turns plain field writes into marks.
        ui->PollLayoutInputs();
    } else {
        fullLayout_ = true;  // nobody watches the fields: assume they changed
    }
    return LayOutIfDirty();
}

bool Canvas::LayOutIfDirty() {
    if (!layoutDirty()) return false;
    const UiLayoutEnv env = layoutEnv();
    if (fullLayout_) {
        LayOutAll(env);
    } else {
        // Live roots of this canvas, each laid out in its parent's rect
        // unless a root above it covers it already.
        std::vector<GameObject*> roots;
        // Handles of destroyed objects give null and drop out. Inactive objects are left out as
        // well, since switching one on marks it again, and an object with a canvas of its own is
        // laid out by that canvas.
        for (const auto& h : dirtyRoots_)
            if (GameObject* g = h.Get(); g && g->activeInHierarchy() && !g->GetComponent<Canvas>()) roots.push_back(g);
        for (GameObject* g : roots) {
            const RectTransform* parentRect = nullptr;
            bool mine = false;
            for (const GameObject* p = g->parent(); p; p = p->parent()) {
                // Leaves `mine` false, so the covered root is skipped. With a panel and a label
                // inside it both marked, the label's climb meets the panel and only the panel is
                // laid out, which reaches the label on its way down.
                if (std::find(roots.begin(), roots.end(), p) != roots.end()) break;  // covered
                // The nearest rect above, passing over objects without one just as LayoutNode
                // does. Tested before the canvas check, so a root directly under the canvas gets
                // the canvas's own rect. That rect is the one stored by the last pass.
                if (!parentRect) parentRect = p->GetComponent<RectTransform>();
                if (p->GetComponent<Canvas>()) {
                    // False when the object has moved under another canvas since it was marked;
                    // this canvas then leaves it alone.
                    mine = p == &gameObject();
                    break;
                }
            }
            if (mine && parentRect) LayoutNode(*g, parentRect->rect(), env);
        }
    }
    // Cleared after the pass: values the pass drove itself (through the
    // rect transform setters) are part of the settled state.
    fullLayout_ = false;
    dirtyRoots_.clear();
    ++layoutCount_;
    return true;
}

void Canvas::LayOutAll(const UiLayoutEnv& env) {
    RectTransform& root = RectOf(gameObject());
    const glm::vec2 sz = size();
    // The canvas object's anchors and sizeDelta are not read: its rect is the canvas size, placed
    // so that its bottom-left corner lands on the canvas origin. For 1080 x 1920 and a centred
    // pivot the rect is {-540, -960, 1080, 1920} and the pivot position (540, 960).
    const UiRectF rootRect{-root.pivot().x * sz.x, -root.pivot().y * sz.y, sz.x, sz.y};
    root.SetLaidOut(rootRect, root.pivot() * sz);
    for (const auto& child : gameObject().children()) {
        if (!child->activeSelf() || child->GetComponent<Canvas>()) continue;
        LayoutNode(*child, rootRect, env);
    }
}

void Canvas::LayoutNode(GameObject& g, const UiRectF& parentRect, const UiLayoutEnv& env) {
    // An object without a rect transform hands its parent's rect straight through to its children.
    UiRectF childParent = parentRect;
    if (auto* rt = g.GetComponent<RectTransform>()) {
        UiRectF r = PlaceRect(*rt, parentRect);
        if (auto* fit = EnabledComponent<ContentSizeFitter>(g)) {
            using Fit = ContentSizeFitter::FitMode;
            auto apply = [&](RectAxis axis, Fit mode) {
                if (mode == Fit::Unconstrained) return;
                const int i = static_cast<int>(axis);
                // The current extent on the other axis. `r` is captured by reference and replaced
                // after each fit, so the vertical call sees the width the horizontal one settled.
                const float other = axis == RectAxis::Horizontal ? r.h : r.w;
                const UiLayoutSizes s = LayoutSizesOf(g, axis, other, env);
                const float want = mode == Fit::MinSize ? s.min : s.preferred;
                glm::vec2 d = rt->sizeDelta();
                // PlaceRect solved for sizeDelta: the wanted size minus what the anchors already
                // span. To get 300 in a parent 1000 wide with anchors 0.25 and 0.5, which span
                // 250, the delta is 50.
                d[i] = want - parentRect.Size()[i] * (rt->anchorMax()[i] - rt->anchorMin()[i]);
                rt->SetSizeDelta(d);
                r = PlaceRect(*rt, parentRect);
            };
            // Width first: a wrapped text's height depends on it.
            apply(RectAxis::Horizontal, fit->horizontalFit);
            apply(RectAxis::Vertical, fit->verticalFit);
        }
        // Runs after the fitter, so the group works with the final size, and before the recursion,
        // which places each child from its rect transform values and so picks up what the group
        // set there in the same pass.
        if (auto* group = EnabledComponent<LayoutGroup>(g)) group->Arrange(*rt, env);
        childParent = r;
    }
    for (const auto& child : g.children()) {
        if (!child->activeSelf() || child->GetComponent<Canvas>()) continue;
        LayoutNode(*child, childParent, env);
    }
}

// ---------------------------------------------------------------- walk

void Canvas::ForEachNode(const std::function<void(const UiNodeInfo&)>& fn) const {
    const glm::mat3 toScreen = CanvasToScreenMatrix();
    // A lambda cannot name itself, so it is handed itself as `recurse`.
    auto visit = [&](auto&& recurse, GameObject& g, const UiNodeInfo& parent) -> void {
        // Starting from the parent's values makes an object without a rect transform span its
        // parent, and carries matrices, clip and group values down the tree.
        UiNodeInfo n = parent;
        n.object = &g;
        n.depth = parent.depth + 1;
        n.rect = g.GetComponent<RectTransform>();
        if (n.rect) {
            const glm::mat3 local = n.rect->LocalMatrix();
            n.localRect = n.rect->rect();
            n.toCanvas = parent.toCanvas * local;
            n.toCanvasDrawn = parent.toCanvasDrawn * local;
            const glm::vec2 vs = n.rect->visualScale();
            // Multiplied on the right, so the scale works in the object's own frame around its
            // pivot, and children inherit it. toCanvas is left alone, which keeps hit areas at
            // full size while a button is drawn smaller.
            if (vs != glm::vec2(1.0f)) n.toCanvasDrawn = n.toCanvasDrawn * uimath::Scale(vs);
        }
        if (auto* group = EnabledComponent<CanvasGroup>(g)) {
            // Replaces the inherited values instead of combining them: alpha 0.5 under a group at
            // 0.5 gives 0.25, but 0.5 when this flag is set.
            if (group->ignoreParentGroups) {
                n.alpha = group->alpha;
                n.interactable = group->interactable;
                n.blocksRaycasts = group->blocksRaycasts;
            } else {
                n.alpha *= group->alpha;
                n.interactable = n.interactable && group->interactable;
                n.blocksRaycasts = n.blocksRaycasts && group->blocksRaycasts;
            }
        }
        fn(n);
        // The clip goes into a copy made after the callback, so a clipper's own graphics are cut
        // only by clippers above it.
        UiNodeInfo forChildren = n;
        if (IsClipper(g)) {
            // Taken from toCanvas, not the drawn matrix, so a drawing-only scale does not shrink
            // the clip area. Nested clips intersect and can only get smaller.
            const UiRectF box = uimath::ApplyRect(toScreen * n.toCanvas, n.localRect);
            forChildren.clip = n.clipped ? n.clip.Intersect(box) : box;
            forChildren.clipped = true;
        }
        for (const auto& child : g.children()) {
            if (!child->activeSelf() || child->GetComponent<Canvas>()) continue;
            recurse(recurse, *child, forChildren);
        }
    };
    GameObject& self = gameObject();
    UiNodeInfo root;
    root.object = &self;
    // Each visit adds one to the parent's depth, which brings the canvas object to 0.
    root.depth = -1;
    // The canvas node: visit with identity parent so its own matrix applies.
    visit(visit, self, root);
}

void Canvas::BuildDrawList(UiDrawList& out) {
    UpdateLayout();
    AppendDrawList(out);
}

void Canvas::AppendDrawList(UiDrawList& out) {
    const float s = scaleFactor();
    const glm::mat3 toScreen = CanvasToScreenMatrix();
    // Lets graphics give their sizes in screen pixels with y down. At scale 0.5 this is a scale by
    // (2, -2), which cancels the (0.5, -0.5) of the canvas matrix; what remains is position,
    // rotation and the object's own scales.
    const glm::mat3 fromPixels = uimath::Scale({1.0f / s, -1.0f / s});
    const UiLayoutEnv env = layoutEnv();
    const UiRectF screenRect{0.0f, 0.0f, screen_.x, screen_.y};
    // Starts at none because `out` may already hold another canvas's clips.
    int lastClip = -1;
    ForEachNode([&](const UiNodeInfo& n) {
        // Skips this object only. Its children are still visited, and one whose group ignores the
        // groups above may be visible.
        if (n.alpha <= 0.0f) return;
        bool any = false;
        for (const auto& c : n.object->components())
            if (dynamic_cast<Graphic*>(c.get()) && c->isActiveAndEnabled()) any = true;
        // Checked before the context is built, so objects that draw nothing leave no unused clip
        // or transform entries.
        if (!any) return;
        UiDrawContext ctx;
        ctx.list = &out;
        ctx.toScreen = toScreen * n.toCanvasDrawn * fromPixels;
        ctx.axisAligned = uimath::IsAxisAligned(ctx.toScreen);
        ctx.canvasScale = s;
        ctx.alpha = n.alpha;
        ctx.env = env;
        ctx.clipRect = n.clipped ? n.clip.Intersect(screenRect) : screenRect;
        ctx.clipped = n.clipped;
        if (n.clipped) {
            // Compared with the last entry only: neighbours in draw order under the same clip
            // share it, while returning to an earlier clip adds a new one.
            if (lastClip < 0 || !(out.clips[size_t(lastClip)] == n.clip)) {
                out.clips.push_back(n.clip);
                lastClip = int(out.clips.size()) - 1;
            }
            ctx.clip = lastClip;
        }
        if (ctx.axisAligned) {
            // The smaller of the two axis scales, so corners are not rounded beyond what the
            // tighter side allows. A button drawn at 0.93 gets radii scaled by 0.93.
            ctx.radiusScale = std::min(std::abs(ctx.toScreen[0][0]), std::abs(ctx.toScreen[1][1]));
        } else {
            // A rotated object keeps its quads in its own pixel frame and refers to this matrix by
            // index; all graphics on the object share the entry.
            out.transforms.push_back(ctx.toScreen);
            ctx.transform = int(out.transforms.size()) - 1;
        }
        for (const auto& c : n.object->components())
            if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && c->isActiveAndEnabled()) gr->AppendDraw(ctx, n);
    });
}

UiRaycastHit Canvas::Raycast(glm::vec2 p) const {
    UiRaycastHit hit;
    const glm::vec2 c = ScreenToCanvas(p);
    // Later nodes overwrite earlier hits, so the last match in draw order, the top-most one, is
    // left. Alpha is not looked at: a transparent target still takes the ray.
    ForEachNode([&](const UiNodeInfo& n) {
        if (!n.blocksRaycasts) return;
        // Clips are in screen pixels and are tested with `p`; the rect test below needs the canvas
        // point `c`. The two must not be swapped.
        if (n.clipped && !n.clip.Contains(p)) return;
        for (const auto& comp : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (!g || !g->raycastTarget || !comp->isActiveAndEnabled()) continue;
            // An object scaled to nothing has no usable inverse, so it cannot be hit.
            if (std::abs(uimath::Determinant2(n.toCanvas)) < 1e-12f) continue;
            const glm::vec2 local = uimath::Apply(glm::inverse(n.toCanvas), c);
            if (n.localRect.Contains(local)) {
                hit.object = n.object;
                hit.graphic = g;
            }
        }
    });
    return hit;
}

// ---------------------------------------------------------------- drawing helpers

UiRectF UiDrawContext::Place(const UiRectF& px) const {
    // Without axis alignment the rect stays in the object's pixel frame, because the matrix stored
    // in the draw list still has to be applied to it.
    return axisAligned ? uimath::ApplyRect(toScreen, px) : px;
}

bool UiDrawContext::Visible(const UiRectF& placed) const {
    // Expects the result of Place: an aligned rect is already on screen, any other is turned into
    // its screen bounds first. That test is generous, so a rotated quad just outside the clip may
    // still be reported visible.
    const UiRectF onScreen = axisAligned ? placed : uimath::ApplyRect(toScreen, placed);
    if (onScreen.w <= 0.0f || onScreen.h <= 0.0f) return false;
    return !onScreen.Intersect(clipRect).Empty();
}

}  // namespace tb
