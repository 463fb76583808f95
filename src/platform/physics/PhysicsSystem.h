// The physics service of one engine: owns the PhysicsWorld, keeps the world
// copies of the scene's colliders up to date, steps the world in the
// engine's fixed-step phase and calls the trigger hooks of components.
//
// The program makes one after the Engine and destroys it before the Engine
// (after the scenes are unloaded is best); it registers itself as the
// engine's PhysicsSystem service. Colliders made while there is none stay out
// of physics (logged).
//
// Each fixed step (after every FixedUpdate of the step):
//   1. sync: settings and transforms into the world (static and kinematic
//      colliders take their object's pose; a Rigidbody's moved transform
//      teleports it; a character's moved transform places it);
//   2. the world steps 0.02 s;
//   3. every simulated body's pose goes into its transform;
//   4. trigger callbacks, pair by pair in the world's order (exits, then
//      enters, then stays; each by id): first every component of the
//      trigger's object gets OnTriggerX(other collider), then every
//      component of the other object gets OnTriggerX(trigger collider). For
//      a pair of two triggers the lower id counts as "the trigger".
//
// Trigger callback rules (the common engine habit):
// - Enter on the first step two colliders overlap, Stay on every later step
//   while they do, Exit on the first step they do not.
// - Disabling a collider (the component or its object) or destroying it
//   during an overlap reports no Exit to anyone; re-enabling it while still
//   overlapping reports a fresh Enter. A collider that is off reports
//   nothing. Ask a zone's AreOverlapping if you need to know.
// - A pair whose side was switched off or destroyed by an earlier callback of
//   the same step is not delivered; an object whose destruction was
//   requested receives no more callbacks (the other side still does).
// - Disabled components receive the callbacks too (as in the common
//   engines, so that a callback may enable a behaviour); inactive objects
//   never do.
// - Two colliders of one body (same object, or under the same Rigidbody or
//   CharacterController) never report each other.
// - A callback that throws is logged; the others still run.
#pragma once
#include <glm/vec3.hpp>

#include <cstddef>
#include <map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Object.h"

namespace tb {

class Collider;
class CharacterController;
class Engine;
class GameObject;
class Rigidbody;

// A ray-cast hit. `collider` is valid for the current frame only.
struct PhysicsHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsSystem {
public:
    explicit PhysicsSystem(Engine& engine, glm::vec3 gravity = glm::vec3(0.0f, -9.81f, 0.0f));
    ~PhysicsSystem();
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The engine's physics service, or null.
    static PhysicsSystem* Of(const Engine& engine);

    Engine& engine() const { return engine_; }
    // The world itself, for queries the system does not wrap.
    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }
    void SetGravity(glm::vec3 gravity) { world_.SetGravity(gravity); }
    glm::vec3 gravity() const { return world_.Gravity(); }

    // Closest enabled collider along the ray within maxDistance (pointer
    // picking). Transforms are synced first, so what moved this frame is
    // found where it is now.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, PhysicsHit& hit,
                 bool hitTriggers = true);
    // Every hit along the ray, nearest first.
    std::vector<PhysicsHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       bool hitTriggers = true);

    // The registered collider behind a world id, or null.
    Collider* FindCollider(ColliderId id) const;
    // Registered colliders (enabled or not).
    std::size_t colliderCount() const { return colliders_.size(); }

    // Step 1 above on its own (ray casts call it). Only colliders whose
    // transform, settings or surrounding bodies changed are looked at.
    void SyncTransforms();
    // One fixed step (steps 1 to 4); the engine's fixed-step hook calls it.
    void FixedStep();

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;

    // What the world copy of a collider should be, from its settings now.
    struct Setup;

    static Setup MakeSetup(const Collider& collider);
    // The object's Rigidbody unless it is being destroyed.
    static Rigidbody* LiveRigidbody(const GameObject& object);
    // The nearest object, from the collider's own up its parents, carrying a
    // Rigidbody or a CharacterController: the body the collider moves with.
    static const GameObject* BodyRoot(const Collider& collider);
    static bool SameBody(const Collider& a, const Collider& b);
    static void Send(Collider& receiver, Collider& other, TriggerPhase phase);

    void Enable(Collider& collider);
    void Disable(Collider& collider);
    void Detach(Collider& collider);
    // Re-reads the settings of a registered collider and updates its world
    // copy (size, motion, or a new copy when the kind changed).
    void Refresh(Collider& collider);
    void Create(Collider& collider, const Setup& setup);
    void SyncOne(Collider& collider);
    void WriteBack(Collider& collider);
    void Deliver(const TriggerEvent& event);
    bool MoveCharacter(CharacterController& character, glm::vec3 displacement);
    void ApplyPendingVelocity(Collider& collider);
    // A Rigidbody or a character appeared or went: what is kinematic may
    // have changed for any collider, so every one is looked at again.
    void BodiesChanged() { ++bodyEpoch_; }
    bool SettingsChanged(const Collider& collider) const;
    PhysicsHit MakeHit(const RaycastHit& hit) const;

    Engine& engine_;
    PhysicsWorld world_;
    int hook_ = 0;
    std::map<ColliderId, Handle<Collider>> colliders_;  // ordered: deterministic syncs
    std::uint64_t nextUserId_ = 1;
    std::uint64_t bodyEpoch_ = 1;
};

}  // namespace tb
