// Behaviour attached to a game object, with the engine's lifecycle hooks.
//
// Lifecycle of one component (the scene system guarantees this order):
//   Awake      once, when its object is first active in the hierarchy
//              (for a loaded scene or an Instantiate copy: after every
//              object of the new tree exists, in tree order);
//   OnEnable   whenever it becomes active and enabled. When a tree becomes
//              active (a scene loads, a copy is made, an object is switched
//              on), every Awake of the tree runs before any OnEnable of it;
//   Start      once, before its first FixedUpdate or Update, after every
//              Awake of the frame it appeared in;
//   FixedUpdate / Update / LateUpdate   every frame while active and enabled
//              (frame order in Engine.h);
//   OnDisable  whenever it stops being active and enabled (deactivation of
//              the object or a parent, disabling, destruction);
//   OnDestroy  once, at the end of the frame in which it (or its object)
//              was destroyed, only if it had awoken.
// Activation walks a tree top-down (parent before children); deactivation
// and destruction walk it bottom-up (children before parents).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Object.h"

namespace tb {

class CloneMap;
class Collider;
class Engine;
class GameObject;
class Routine;
class RoutineRunner;
class Transform;
struct SubscriptionState;

class Component : public Object {
public:
    Component();
    // Copies the settings of a component (for Instantiate), not its
    // attachment, lifecycle progress, routines or subscriptions.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // Full copy for Instantiate; see TB_COMPONENT below.
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;
    // Called on every copy after a whole tree was copied, so handles to
    // objects inside the copied tree can be pointed at their copies.
    virtual void OnCloned(const CloneMap&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Hierarchy changes: after SetParent every component of the moved object
    // and of its descendants hears OnTransformParentChanged, and the
    // components of the old and the new parent hear
    // OnTransformChildrenChanged, as do a parent's when SetSiblingIndex
    // reorders its children. Active or not, enabled or not.
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}

    GameObject& gameObject() const { return *gameObject_; }
    // Attached to an object (false only while a new component or a copy is
    // being set up).
    bool attached() const { return gameObject_ != nullptr; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not dying.
    bool isActiveAndEnabled() const;
    // Entries kept for the subscriptions bound to this component (its
    // lifetime and its active period), finished ones not yet pruned included.
    size_t BoundSubscriptionEntries() const { return boundActive_.size() + boundLifetime_.size(); }

    // Routines owned by this component: they stop when its object becomes
    // inactive, or when the component is disabled or destroyed.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

    // Subscriptions bound to this component's active period are disposed
    // whenever it stops being active and enabled; every subscription bound
    // to it is disposed when it is destroyed.
    void BindActive(const std::shared_ptr<SubscriptionState>& sub);
    void BindLifetime(const std::shared_ptr<SubscriptionState>& sub);

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Engine;

    void RunAwake();
    void RunEnable();
    void RunDisable();
    void RunDestroy();
    void DisposeBound(std::vector<std::weak_ptr<SubscriptionState>>& list);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran more recently than OnDisable
    bool started_ = false;
    bool destroyed_ = false;
    std::unique_ptr<RoutineRunner> routines_;
    std::vector<std::weak_ptr<SubscriptionState>> boundActive_;
    std::vector<std::weak_ptr<SubscriptionState>> boundLifetime_;
};

}  // namespace tb

// Declares Clone() and TypeName() for a component class. Put it at the top
// of the class body; it leaves the access at public.
#define TB_COMPONENT(Type)                                                              \
public:                                                                                 \
    std::unique_ptr<::tb::Component> Clone() const override {                           \
        return std::make_unique<Type>(*this);                                           \
    }                                                                                   \
    const char* TypeName() const override { return #Type; }

// For components that cannot be copied (they own resources): Instantiate
// skips them and logs it.
#define TB_COMPONENT_NOCLONE(Type)                                                      \
public:                                                                                 \
    std::unique_ptr<::tb::Component> Clone() const override { return nullptr; }         \
    const char* TypeName() const override { return #Type; }
