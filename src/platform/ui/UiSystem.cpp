// The interface service: canvases, frame hook and pointer routing.
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <type_traits>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

namespace {
// Calls `fn` on every enabled pointer handler of an object (a snapshot, so
// handlers may change the object). `interactableOnly`: skip disabled ones.
template <typename Fn>
bool Deliver(const Handle<GameObject>& target, bool interactableOnly, Fn&& fn) {
    GameObject* g = target.Get();
    if (!g || !g->activeInHierarchy()) return false;
    // Handles rather than pointers: each is resolved again in the loop below, so a component
    // destroyed or disabled by an earlier handler is skipped.
    std::vector<Handle<Component>> list;
    for (const auto& c : g->components())
        if (dynamic_cast<IPointerHandler*>(c.get())) list.emplace_back(c.get());
    bool any = false;
    for (const auto& h : list) {
        Component* c = h.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* p = dynamic_cast<IPointerHandler*>(c);
        if (interactableOnly && !p->PointerInteractable()) continue;
        fn(*p);
        any = true;
    }
    return any;
}
IDragHandler* AsDrag(const Handle<Component>& h) {
    Component* c = h.Get();
    return c && c->isActiveAndEnabled() ? dynamic_cast<IDragHandler*>(c) : nullptr;
}
// An object counts as below itself; a null object gives false.
bool AtOrBelow(const GameObject* object, const GameObject* ancestor) {
    for (const GameObject* g = object; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}
}  // namespace

UiSystem::UiSystem(Engine& engine, Input* input) : engine_(engine), input_(input) {
    engine_.SetService<UiSystem>(this);
    hook_ = engine_.AddHook(FramePhase::Input, [this] { InputPhase(); }, FrameSection::Interface);
    // Canvases and layout components that woke before the service existed.
    engine_.scenes().ForEachObject([this](GameObject& g) {
        if (auto* c = g.GetComponent<Canvas>(); c && c->isActiveAndEnabled()) Register(*c);
        for (const auto& c : g.components())
            if (auto* in = dynamic_cast<ILayoutInput*>(c.get()); in && c->isActiveAndEnabled()) Watch(*c, *in);
    });
}

UiSystem::~UiSystem() {
    engine_.RemoveHook(hook_);
    // Clears the slot only while it still holds this object, so another service registered since
    // then stays in place.
    if (engine_.GetService<UiSystem>() == this) engine_.SetService<UiSystem>(nullptr);
    // Watched components that outlive the service stop using it.
    for (const Watched& w : watched_) w.input->watcher_ = nullptr;
}

ILayoutInput::~ILayoutInput() {
    // Normally gone through OnDisable already; this covers a component
    // deleted without its lifecycle (a scene torn down early).
    if (watcher_) watcher_->Unwatch(*this, false);
}

void UiSystem::WatchLayoutInput(Component& component, ILayoutInput& input) {
    if (UiSystem* ui = component.engine().GetService<UiSystem>()) ui->Watch(component, input);
    // Switched on: its canvas lays out with it.
    Canvas::MarkLayoutDirtyAt(component.gameObject());
}

// Marks the canvas once on either path: Unwatch does it for a watched input, and the else branch
// covers an input that no service was watching.
void UiSystem::UnwatchLayoutInput(Component& component, ILayoutInput& input) {
    if (input.watcher_) {
        input.watcher_->Unwatch(input, true);
    } else {
        Canvas::MarkLayoutDirtyAt(component.gameObject());
    }
}

void UiSystem::Watch(Component& component, ILayoutInput& input) {
    // The baseline hash is taken even when the input is already watched, so the next poll reports
    // only changes made after this call.
    LayoutHasher h;
    input.HashLayout(h);
    input.watchedHash_ = h.Value();
    if (input.watcher_ == this) return;
    // An input sits in one service's list at a time, because watcher_ and watchIndex_ can describe
    // only one entry.
    if (input.watcher_) input.watcher_->Unwatch(input, false);
    input.watcher_ = this;
    // Must equal the entry's position in watched_; Unwatch uses it to find the entry without a
    // search.
    input.watchIndex_ = uint32_t(watched_.size());
    watched_.push_back({&component, &input});
}

void UiSystem::Unwatch(ILayoutInput& input, bool markCanvas) {
    if (input.watcher_ != this) return;
    const uint32_t i = input.watchIndex_;
    // Read before the slot is overwritten, as the canvas is marked only at the end.
    Component* component = watched_[i].component;
    // The last entry fills the gap. Removing A from A, B, C puts C in slot 0 and sets its
    // watchIndex_ to 0 before the tail is dropped. If the input is itself the last entry, it is
    // copied onto itself and then popped.
    watched_[i] = watched_.back();
    watched_[i].input->watchIndex_ = i;
    watched_.pop_back();
    input.watcher_ = nullptr;
    // Switched off or gone: its canvas lays out without it.
    if (markCanvas) Canvas::MarkLayoutDirtyAt(component->gameObject());
}

// Storing the new hash makes one change mark the canvas once. Nothing called from this loop may
// watch or unwatch an input, since that would alter watched_ during the iteration.
void UiSystem::PollLayoutInputs() {
    for (const Watched& w : watched_) {
        LayoutHasher h;
        w.input->HashLayout(h);
        if (h.Value() == w.input->watchedHash_) continue;
        w.input->watchedHash_ = h.Value();
        Canvas::MarkLayoutDirtyAt(w.component->gameObject());
    }
}

bool UiSystem::PointerOverUI() const {
    // The answer is cached through mutable members: the first call after an idle frame runs the
    // raycast, and later calls reuse it until ProcessPointer sets a new position.
    if (hoverPending_) {
        hoverPending_ = false;
        pointerOverUi_ = bool(Raycast(hoverPosition_));
    }
    return pointerOverUi_;
}

void UiSystem::SetScreenSize(glm::vec2 pixels) {
    screen_ = pixels;
    // Reaches enabled canvases only; one that registers later receives screen_ from Register.
    for (Canvas* c : Canvases()) c->SetScreenSize(pixels);
}

void UiSystem::Register(Canvas& canvas) {
    // Registering twice is harmless and keeps the first position, which decides the draw order
    // among equal sorting orders.
    for (const auto& h : canvases_)
        if (h.Get() == &canvas) return;
    canvas.SetScreenSize(screen_);
    canvases_.emplace_back(&canvas);
}

void UiSystem::Unregister(Canvas& canvas) {
    // Also sweeps out handles whose canvas no longer exists.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Handle<Canvas>& h) { return !h || h.Get() == &canvas; }),
                    canvases_.end());
}

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> list;
    for (const auto& h : canvases_)
        if (Canvas* c = h.Get(); c && c->isActiveAndEnabled()) list.push_back(c);
    // Stability keeps registration order for ties: A, B, C with orders 1, 0, 1 come out as B, A,
    // C.
    std::stable_sort(list.begin(), list.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return list;
}

void UiSystem::UpdateLayout() {
    // Has to come first: polling turns changed fields into dirty marks, which the loop below acts
    // on. The other way round, a change would wait for the next call.
    PollLayoutInputs();
    for (Canvas* c : Canvases()) c->LayOutIfDirty();
}

void UiSystem::BuildDrawList(UiDrawList& out) {
    out.Clear();
    UpdateLayout();
    for (Canvas* c : Canvases()) c->AppendDrawList(out);
    focus_.AppendRing(out);
}

UiRaycastHit UiSystem::Raycast(glm::vec2 p) const {
    const auto list = Canvases();
    // Walks the draw order backwards, so the canvas drawn last is asked first and hides those
    // beneath it.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (UiRaycastHit hit = (*it)->Raycast(p)) return hit;
    return {};
}

GameObject* UiSystem::FindPointerTarget(GameObject* object) {
    for (GameObject* g = object; g; g = g->parent()) {
        bool any = false, interactable = false;
        for (const auto& c : g->components()) {
            auto* p = dynamic_cast<IPointerHandler*>(c.get());
            if (!p || !c->isActiveAndEnabled()) continue;
            any = true;
            interactable = interactable || p->PointerInteractable();
        }
        // The climb ends at the first object with an enabled handler, even if none is
        // interactable, so a press on a disabled button doesn't reach a handler further up.
        if (any) return interactable ? g : nullptr;
        // Tested after the object's own components, so a handler on the canvas object itself is
        // still found.
        if (g->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// Climbs separately from FindPointerTarget, so a button inside a scroll list can take the press
// while the list is remembered for a drag.
Component* UiSystem::FindDragHandler(GameObject* object) {
    for (GameObject* g = object; g; g = g->parent()) {
        for (const auto& c : g->components())
            if (dynamic_cast<IDragHandler*>(c.get()) && c->isActiveAndEnabled()) return c.get();
        if (g->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void UiSystem::InputPhase() {
    // Layout goes first so that the raycast works on current rectangles.
    UpdateLayout();
    if (input_) ProcessPointer(input_->Pointer(), 0);
}

void UiSystem::ProcessPointer(const PointerState& p, int id) {
    const glm::vec2 pos = p.pixelPosition;
    if (!p.pressed && !p.held && !p.released) {
        // No press going on: nobody hears anything, so no hit-test now.
        Track& t = tracks_[id];
        t.onUi = false;
        t.lastPosition = pos;
        if (id == 0) {
            consumed_ = false;
            hoverPending_ = true;
            hoverPosition_ = pos;
        }
        return;
    }
    const UiRaycastHit hit = Raycast(pos);
    if (id == 0) {
        pointerOverUi_ = bool(hit);
        hoverPending_ = false;
        consumed_ = false;
    }
    Track& t = tracks_[id];
    // Built from the track as the last call left it; a new press replaces pressPosition and delta
    // below, since those still belong to earlier movement.
    PointerEventData ev{id, pos, t.pressPosition, pos - t.lastPosition};

    if (p.pressed) {
        // A press that never saw its release (lost focus): end it quietly.
        Deliver(t.press, false, [&](IPointerHandler& h) { h.OnPointerUp(ev); });
        if (t.dragging)
            if (IDragHandler* d = AsDrag(t.drag)) d->OnEndDrag(ev);
        t = Track{};
        t.onUi = bool(hit);
        t.pressPosition = t.lastPosition = pos;
        ev.pressPosition = pos;
        ev.delta = glm::vec2(0.0f);
        if (hit) {
            if (GameObject* target = FindPointerTarget(hit.object)) {
                t.press = Handle<GameObject>(target);
                t.inside = true;
                Deliver(t.press, true, [&](IPointerHandler& h) { h.OnPointerDown(ev); });
            }
            if (Component* d = FindDragHandler(hit.object)) t.drag = Handle<Component>(d);
        }
    }

    // onUi is fixed when the press begins. A press that started on the UI stays consumed after
    // sliding off it, and one that started elsewhere is never routed to handlers.
    if (t.onUi && (p.pressed || p.held || p.released)) {
        if (id == 0) consumed_ = true;
        // Measured from the press point, not per frame: with the default threshold of 12, an
        // offset of (8, 9) is about 12.04 long and starts the drag, while (6, 9) is about 10.8 and
        // does not.
        if (!t.dragging && AsDrag(t.drag) && glm::length(pos - t.pressPosition) >= dragThreshold) {
            // The press turns into a scroll: the pressed handler lets go.
            if (t.inside) Deliver(t.press, false, [&](IPointerHandler& h) { h.OnPointerExit(ev); });
            // With the handle empty, the release below delivers neither up nor click to the former
            // target.
            t.press.Reset();
            t.dragging = true;
            AsDrag(t.drag)->OnBeginDrag(ev);
        }
        if (t.dragging && ev.delta != glm::vec2(0.0f))
            if (IDragHandler* d = AsDrag(t.drag)) d->OnDrag(ev);
        if (GameObject* pressed = t.press.Get()) {
            // Sliding onto a child of the pressed object still counts as inside.
            const bool now = hit && AtOrBelow(hit.object, pressed);
            if (t.inside && !now) Deliver(t.press, false, [&](IPointerHandler& h) { h.OnPointerExit(ev); });
            if (!t.inside && now) Deliver(t.press, false, [&](IPointerHandler& h) { h.OnPointerEnter(ev); });
            t.inside = now;
        }
        if (p.released) {
            // Handlers may destroy objects: take what is needed first.
            const bool inside = t.inside;
            const bool dragging = t.dragging;
            const Handle<GameObject> press = t.press;
            const Handle<Component> drag = t.drag;
            t = Track{};
            // Up comes before click, and click needs the pointer to be inside at release. A tap
            // pressed and released within one frame passes through both blocks, so it gets down,
            // up and click in a single call.
            Deliver(press, false, [&](IPointerHandler& h) { h.OnPointerUp(ev); });
            if (inside) Deliver(press, false, [&](IPointerHandler& h) { h.OnPointerClick(ev); });
            if (dragging)
                if (IDragHandler* d = AsDrag(drag)) d->OnEndDrag(ev);
            // This ends the life of the track that t refers to, so the function must return before
            // the write to t.lastPosition below.
            tracks_.erase(id);
            return;
        }
    } else if (!p.held) {
        t.onUi = false;
    }
    t.lastPosition = pos;
}

}  // namespace tb
