// Automation view of the interface: visible elements and routed clicks.
#include "platform/ui/UiAutomation.h"

#include <fmt/format.h>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiMath.h"
#include "platform/ui/UiSystem.h"

namespace tb {

namespace {

// Lists the interface elements that can be seen and clicks one by path through the normal pointer
// routing. Both entry points update the layout first, then walk the canvas nodes and let Describe
// turn each node into an element with its visible screen rectangle. ClickElement narrows down in
// steps, each with its own error: the element exists, is visible, handles presses itself, and is
// what a raycast at its centre reaches. Only then does it send a press and a release.
template <typename T>
T* Enabled(const GameObject& g) {
    auto* t = g.GetComponent<T>();
    return t && t->isActiveAndEnabled() ? t : nullptr;
}

// Searches depth first, the object itself before its children, and skips inactive branches. A
// disabled or empty Text does not end the search.
const Text* FirstLabel(const GameObject& g) {
    if (auto* t = Enabled<Text>(g); t && !t->text.empty()) return t;
    for (const auto& c : g.children()) {
        if (!c->activeSelf()) continue;
        if (const Text* t = FirstLabel(*c)) return t;
    }
    return nullptr;
}

// exists without visible means the path matched, but the node has no listed component or no part
// of it is on the screen.
struct Found {
    bool exists = false;
    bool visible = false;
    UiElementInfo info;
    GameObject* object = nullptr;
};

// The visible part of a node on the screen (empty when hidden).
UiRectF VisiblePart(const Canvas& canvas, const UiNodeInfo& n) {
    if (n.alpha <= 0.0f) return {};
    const glm::mat3 toScreen = canvas.CanvasToScreenMatrix() * n.toCanvasDrawn;
    // A node scaled to nothing has no area on the screen, so it counts as hidden.
    if (std::abs(uimath::Determinant2(toScreen)) < 1e-12f) return {};
    UiRectF r = uimath::ApplyRect(toScreen, n.localRect);
    const glm::vec2 screen = canvas.screenSize();
    r = r.Intersect({0.0f, 0.0f, screen.x, screen.y});
    if (n.clipped) r = r.Intersect(n.clip);
    return r;
}

// Returns false for a node without an enabled button, scroll rect, text or image. A node with
// several is named by the first match in that order, so a button that also carries an Image is a
// Button.
bool Describe(UiSystem&, const Canvas& canvas, const UiNodeInfo& n, UiElementInfo& out) {
    const GameObject& g = *n.object;
    const auto* button = Enabled<Button>(g);
    const auto* text = Enabled<Text>(g);
    const auto* image = Enabled<Image>(g);
    const auto* scroll = Enabled<ScrollRect>(g);
    if (!button && !text && !image && !scroll) return false;
    out.type = button ? "Button" : scroll ? "ScrollRect" : text ? "Text" : "Image";
    out.path = UiPath(g);
    if (button) {
        if (const Text* t = FirstLabel(g)) out.text = t->text;
        out.interactable = button->IsInteractable() && n.interactable && n.blocksRaycasts;
    } else if (text) {
        out.text = text->text;
    }
    out.screenRect = VisiblePart(canvas, n);
    return true;
}

Found FindElement(UiSystem& ui, std::string_view path) {
    Found f;
    for (Canvas* c : ui.Canvases()) {
        c->ForEachNode([&](const UiNodeInfo& n) {
            // The walk has no early exit here, so the first match sets exists and later nodes are
            // passed over.
            if (f.exists || UiPath(*n.object) != path) return;
            f.exists = true;
            f.object = n.object;
            if (Describe(ui, *c, n, f.info)) f.visible = !f.info.screenRect.Empty();
        });
        if (f.exists) break;
    }
    return f;
}

}  // namespace

std::string UiPath(const GameObject& object) {
    std::string path = object.name();
    // Stops at the nearest object with a Canvas, starting with the object itself, so a canvas
    // object's path is just its own name.
    for (const GameObject* g = &object; g->parent() && !g->GetComponent<Canvas>(); g = g->parent())
        path = g->parent()->name() + "/" + path;
    return path;
}

std::vector<UiElementInfo> ListVisibleElements(UiSystem& ui) {
    ui.UpdateLayout();
    std::vector<UiElementInfo> list;
    for (Canvas* c : ui.Canvases()) {
        c->ForEachNode([&](const UiNodeInfo& n) {
            UiElementInfo info;
            if (Describe(ui, *c, n, info) && !info.screenRect.Empty()) list.push_back(std::move(info));
        });
    }
    return list;
}

UiClickResult ClickElement(UiSystem& ui, std::string_view path) {
    ui.UpdateLayout();
    UiClickResult r;
    const Found f = FindElement(ui, path);
    if (!f.exists) {
        r.error = fmt::format("no active interface element '{}'", path);
        return r;
    }
    if (!f.visible) {
        r.error = fmt::format("'{}' is not visible", path);
        return r;
    }
    GameObject* handler = UiSystem::FindPointerTarget(f.object);
    // The element must handle the press itself: the path of a label inside a button leads to the
    // button as handler and is refused.
    if (!handler || handler != f.object) {
        r.error = fmt::format("'{}' is not an interactable button", path);
        return r;
    }
    r.position = f.info.screenRect.Center();
    const UiRaycastHit hit = ui.Raycast(r.position);
    if (!hit) {
        r.error = fmt::format("'{}' does not take the pointer (no raycast target, or its panel lets rays through)", path);
        return r;
    }
    // The ray may hit a child such as the button's label, so the handlers are compared and not the
    // objects hit.
    if (UiSystem::FindPointerTarget(hit.object) != handler) {
        r.error = fmt::format("'{}' is covered by '{}'", path, UiPath(*hit.object));
        return r;
    }
    PointerState down;
    down.pressed = down.held = true;
    down.position = down.pixelPosition = down.pressPosition = r.position;
    // Press and release are two separate steps at one position, so the pointer does not move
    // between them.
    ui.ProcessPointer(down, UiSystem::kAutomationPointer);
    PointerState up;
    up.released = true;
    up.position = up.pixelPosition = up.pressPosition = r.position;
    ui.ProcessPointer(up, UiSystem::kAutomationPointer);
    r.ok = true;
    return r;
}

}  // namespace tb
