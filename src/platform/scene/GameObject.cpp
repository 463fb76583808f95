/*
 * Keeps a tree of owned nodes and turns changes to active flags, parents and component lists into
 * lifecycle calls. The state that counts is activeInHierarchy, worked out on demand along the
 * parent links; SetActive and SetParent compare it before and after a change and propagate only on
 * a difference. Activation runs top-down, deactivation and destruction bottom-up. While the scene
 * is constructing these calls are held back, and SceneManager makes them later through
 * PropagateActivate. The destructor makes no lifecycle calls, so RunDestroy has to come first if
 * the hooks are to run.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/ActivationEpoch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Scheduler.h"

namespace tb {

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), transform_(*this), scene_(&scene) {}

GameObject::~GameObject() {
    // Handles must stop resolving before the children and components go; the base destructor would
    // empty the token only after them.
    KillToken();
    // Children first, then components: the reverse of construction.
    children_.clear();
    components_.clear();
}

Engine& GameObject::engine() const { return scene_->engine(); }

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    scene_detail::NoteActivationChange();
    const bool now = activeInHierarchy();
    // Under an inactive parent both values are false, so the flag is only recorded;
    // CollectForActivation reads it when the parent becomes active.
    if (was == now || scene_->isConstructing()) return;
    if (now) {
        PropagateActivate();
    } else {
        PropagateDeactivate();
    }
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)].get();
}

// Returns null for an object that is in no list yet, such as a copy CloneTree is still building.
// Otherwise the caller becomes the owner, and dropping the result deletes the object.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    parent_ = nullptr;
    return self;
}

void GameObject::SetSceneRecursive(Scene& scene) {
    scene_ = &scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walking up from the new parent meets this object if the move would close a loop, which
    // includes making it its own parent.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("'{}' cannot become a child of its own descendant '{}'", name_, parent->name_);
            return;
        }
    }
    scene_detail::NoteActivationChange();
    // Read before the move, because afterwards the same calls would work from the new parent.
    const glm::vec3 pos = transform_.position();
    const glm::quat rot = transform_.rotation();
    const glm::vec3 scale = transform_.lossyScale();
    const bool was = activeInHierarchy();

    GameObject* oldParent = parent_;
    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) return;
    if (parent) {
        // Must follow the detach: a root is searched for in scene_->roots_, so switching scene_
        // earlier would search the wrong scene.
        if (parent->scene_ != scene_) SetSceneRecursive(*parent->scene_);
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    transform_.MarkWorldChanged();

    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        const glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        // Divides the old world scale by the parent's, axis by axis: world 6 under a parent scale
        // of 2 gives local 3. Where the parent's axis is 0 the world value is used undivided.
        transform_.SetLocalScale(glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                           ps.z != 0 ? scale.z / ps.z : scale.z));
    }

    if (oldParent) oldParent->NotifyChildrenChanged();
    if (parent) parent->NotifyChildrenChanged();
    NotifyParentChanged();

    const bool now = activeInHierarchy();
    if (was != now && !scene_->isConstructing()) {
        if (now) {
            PropagateActivate();
        } else {
            PropagateDeactivate();
        }
    }
}

void GameObject::NotifyParentChanged() {
    // A snapshot: a hook may add components or children.
    std::vector<Handle<Component>> list;
    auto collect = [&list](auto&& self, GameObject& g) -> void {
        for (const auto& c : g.components_) list.emplace_back(c.get());
        for (const auto& child : g.children_) self(self, *child);
    };
    collect(collect, *this);
    // Handles rather than pointers, so a component deleted by an earlier hook is skipped.
    for (const auto& h : list)
        if (Component* c = h.Get()) c->OnTransformParentChanged();
}

void GameObject::NotifyChildrenChanged() {
    std::vector<Handle<Component>> list;
    for (const auto& c : components_) list.emplace_back(c.get());
    for (const auto& h : list)
        if (Component* c = h.Get()) c->OnTransformChildrenChanged();
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

// The index is the final position: moving A to 2 in A, B, C, D removes it first and inserts it
// before D, giving B, C, A, D. Out-of-range values are clamped, and reordering roots notifies no
// component.
void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const int from = GetSiblingIndex();
    if (from < 0) return;
    index = std::clamp(index, 0, int(list.size()) - 1);
    if (index == from) return;
    auto self = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(self));
    if (parent_) parent_->NotifyChildrenChanged();
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

GameObject* GameObject::Find(const std::string& path) const {
    const GameObject* at = this;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        // The first child with the name is taken without going back: with two children named A,
        // "A/B" gives null if only the second one has a B.
        for (const auto& c : at->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

GameObject& GameObject::CreateChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name), *scene_);
    GameObject& ref = *child;
    child->parent_ = this;
    children_.push_back(std::move(child));
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    // A component added to an inactive object or during construction gets its Awake and OnEnable
    // from a later PropagateActivate.
    if (!scene_->isConstructing() && !destroying_ && activeInHierarchy()) {
        c->RunAwake();
        // Awake may have switched the object off, so the state is read again.
        if (activeInHierarchy()) c->RunEnable();
    }
}

void GameObject::BindActive(const std::shared_ptr<SubscriptionState>& sub) {
    // An inactive object has no coming deactivation to end the subscription, so it is disposed at
    // once.
    if (!activeInHierarchy() || destroying_) {
        sub->disposed = true;
        return;
    }
    boundActive_.push_back(sub);
}

// Unlike boundActive_, this list outlives deactivation and is disposed in RunDestroy.
void GameObject::BindLifetime(const std::shared_ptr<SubscriptionState>& sub) { boundLifetime_.push_back(sub); }

namespace {
void DisposeAll(std::vector<std::weak_ptr<SubscriptionState>>& list) {
    for (auto& w : list)
        if (auto s = w.lock()) s->disposed = true;
    list.clear();
}
}  // namespace

namespace {
// Lists a parent's components before its children's. The starting object's own flag is not
// checked, so callers must know it is active.
void CollectForActivation(GameObject& g, std::vector<Component*>& out) {
    for (const auto& c : g.components()) out.push_back(c.get());
    for (const auto& child : g.children())
        if (child->activeSelf()) CollectForActivation(*child, out);
}
}  // namespace

void GameObject::PropagateActivate() {
    // Two passes over the tree that just became active: every Awake, then
    // every OnEnable, so no component is enabled before its neighbours exist
    // in their awoken state. Each call checks again that its object is still
    // active, since a component may switch objects off.
    std::vector<Component*> list;
    CollectForActivation(*this, list);
    for (Component* c : list)
        if (c->gameObject().activeInHierarchy()) c->RunAwake();
    for (Component* c : list)
        if (c->gameObject().activeInHierarchy()) c->RunEnable();
}

// Children with their own flag off were inactive already and are passed over. Counting down with a
// fresh size check keeps the index valid if a hook shrinks the list.
void GameObject::PropagateDeactivate() {
    for (size_t i = children_.size(); i-- > 0;) {
        if (i >= children_.size()) continue;
        GameObject* child = children_[i].get();
        if (child->activeSelf_) child->PropagateDeactivate();
    }
    for (size_t i = components_.size(); i-- > 0;) {
        if (i >= components_.size()) continue;
        components_[i]->RunDisable();
    }
    DisposeAll(boundActive_);
}

// Flags the whole subtree at the time of the request, so Attach stops waking new components and a
// later Destroy of a descendant returns early.
void GameObject::MarkDestroying() {
    destroying_ = true;
    for (auto& c : children_) c->MarkDestroying();
}

// Runs the hooks but deletes nothing; the caller does that afterwards. A child whose own flag is
// off receives false, so its components skip RunDisable and get only RunDestroy.
void GameObject::RunDestroy(bool wasActive) {
    destroying_ = true;
    for (size_t i = children_.size(); i-- > 0;) {
        if (i >= children_.size()) continue;
        GameObject* child = children_[i].get();
        child->RunDestroy(wasActive && child->activeSelf_);
    }
    for (size_t i = components_.size(); i-- > 0;) {
        if (i >= components_.size()) continue;
        Component* c = components_[i].get();
        if (wasActive) c->RunDisable();
        c->RunDestroy();
    }
    DisposeAll(boundActive_);
    DisposeAll(boundLifetime_);
}

}  // namespace tb
