// A node of a scene: name, tag, active flag, transform, ordered children and
// components. Children and components are owned by their object; roots by
// their scene. Destroy() is deferred to the end of the frame.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace tb {

class Scene;

class GameObject : public Object {
public:
    GameObject(std::string name, Scene& scene);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every parent active: only then its components run.
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // Destroy has been requested; the object goes away at the end of the frame.
    bool isDestroying() const { return destroying_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    GameObject* GetChild(int index) const;
    // Moves this object under `parent` (null: to the root of its scene), at
    // the end of the new parent's children.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // "A/B/C" from the scene root, for automation and logs.
    std::string Path() const;
    // Descendant by a slash-separated path of names relative to this object.
    GameObject* Find(const std::string& path) const;
    // Creates a child object (active) at the end of the children.
    GameObject& CreateChild(std::string name);

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Subscriptions bound to the object itself (see Component::BindActive).
    void BindActive(const std::shared_ptr<SubscriptionState>& sub);
    void BindLifetime(const std::shared_ptr<SubscriptionState>& sub);

private:
    friend class Scene;
    friend class SceneManager;
    friend class Component;
    friend class Engine;

    void Attach(std::unique_ptr<Component> component);
    void AddComponentOwned(std::unique_ptr<Component> component) { Attach(std::move(component)); }
    void AdoptChild(std::unique_ptr<GameObject> child) {
        child->parent_ = this;
        child->transform_.MarkWorldChanged();
        children_.push_back(std::move(child));
    }
    // Tells the components of this object and of every descendant that its
    // place in the hierarchy changed.
    void NotifyParentChanged();
    void NotifyChildrenChanged();
    // Runs Awake/OnEnable top-down for a tree that just became active.
    void PropagateActivate();
    // Runs OnDisable bottom-up for a tree that just became inactive.
    void PropagateDeactivate();
    // End-of-frame destruction: OnDisable (if active) then OnDestroy, bottom-up.
    void RunDestroy(bool wasActive);
    std::unique_ptr<GameObject> DetachFromParent();
    void SetSceneRecursive(Scene& scene);
    void MarkDestroying();

    std::string name_;
    std::string tag_;
    Transform transform_;
    Scene* scene_;
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool destroying_ = false;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::weak_ptr<SubscriptionState>> boundActive_;
    std::vector<std::weak_ptr<SubscriptionState>> boundLifetime_;
};

}  // namespace tb
