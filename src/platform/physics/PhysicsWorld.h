// The physics world: static and kinematic colliders, trigger zones, dynamic
// rigid bodies and walking characters, stepped at a fixed rate by the caller.
//
// Usage per frame: sync owner transforms into colliders with SetPose, call
// Step(0.02f) once per fixed step and deliver Events() after each step;
// characters move in Update through MoveCharacter, immediately.
//
// Trigger rules:
// - Events are pairs of (trigger, other); see TriggerEvent for delivery.
// - Enter on the first step the two overlap, Stay on every later step while
//   they still do, Exit on the first step they no longer do.
// - Within one step the list holds, in this order: exits caused by
//   SetEnabled(false) / Remove since the previous step, then Separated exits,
//   then enters, then stays; each group ordered by (trigger, other) id. Exits
//   come first so that an object walking from one zone into the next leaves
//   the first before it enters the second.
// - Disabling or removing either side of an overlapping pair reports Exit
//   with the cause Disabled / Removed (at the next Step); re-enabling while
//   still overlapping reports a fresh Enter. A caller that wants the engine
//   habit of staying silent can drop those exits by their cause.
// - Two static colliders never pair; anything involving a kinematic or
//   dynamic collider or a character does.
//
// Calls with an unknown id are ignored (getters return defaults) and logged.
// No global state: any number of worlds may exist, one after another or side
// by side, and the same inputs give the same results.
#pragma once
#include "platform/physics/PhysicsTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace tb {

class PhysicsWorld {
public:
    static constexpr float kFixedStep = 0.02f;

    explicit PhysicsWorld(glm::vec3 gravity = glm::vec3(0.0f, -9.81f, 0.0f));
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(glm::vec3 gravity);
    glm::vec3 Gravity() const;

    // --- creation and removal ---------------------------------------------
    // A static or kinematic collider (solid or trigger).
    ColliderId AddCollider(const ColliderDesc& desc, const Pose& pose,
                           ColliderMotion motion = ColliderMotion::Static);
    // A dynamic body moved by gravity and contacts; desc.isTrigger is not
    // supported for it and is ignored with a warning.
    ColliderId AddRigidBody(const ColliderDesc& desc, const RigidBodyDesc& body, const Pose& pose);
    // A character standing at `position` (the capsule centre is position + offset).
    ColliderId AddCharacter(const CharacterDesc& desc, glm::vec3 position);
    // Removes anything; pairs it was part of report Exit (Removed) at the next
    // step. False when the id is unknown.
    bool Remove(ColliderId id);

    bool Contains(ColliderId id) const;
    ColliderKind Kind(ColliderId id) const;
    std::size_t Count() const;

    // --- common properties ------------------------------------------------
    void SetEnabled(ColliderId id, bool enabled);
    bool IsEnabled(ColliderId id) const;
    bool IsTrigger(ColliderId id) const;
    void SetTag(ColliderId id, std::string tag);
    std::string Tag(ColliderId id) const;
    std::uint64_t UserId(ColliderId id) const;

    // Static/kinematic: moves the collider (the way to sync a scene transform).
    // Dynamic: teleports, keeping velocity. Character: warps (rotation unused).
    void SetPose(ColliderId id, const Pose& pose);
    Pose GetPose(ColliderId id) const;

    // Static <-> kinematic for a non-dynamic collider, in place: pairs it is
    // part of carry on (no Exit, no fresh Enter). For scene code that finds
    // out a collider moves only once it does.
    void SetMotion(ColliderId id, ColliderMotion motion);
    // New size (shape, half extents, radius, height and offset of `desc`;
    // the other fields are ignored) for a static, kinematic or dynamic
    // collider, in place: the owner's pose and any pairs carry on. Not for
    // characters.
    void SetShape(ColliderId id, const ColliderDesc& desc);

    // --- rigid bodies -------------------------------------------------------
    glm::vec3 LinearVelocity(ColliderId id) const;
    void SetLinearVelocity(ColliderId id, glm::vec3 velocity);
    glm::vec3 AngularVelocity(ColliderId id) const;
    void SetAngularVelocity(ColliderId id, glm::vec3 velocity);
    void ApplyImpulse(ColliderId id, glm::vec3 impulse);
    // True while the body rests and the solver has put it to sleep.
    bool IsSleeping(ColliderId id) const;

    // --- characters ---------------------------------------------------------
    // Moves the character now by `displacement`, sliding along solid
    // colliders and climbing steps. A downward part lands it on the ground;
    // `dt` (the frame time) only matters when the character has its own
    // gravity. Nothing happens while the character is disabled.
    void MoveCharacter(ColliderId id, glm::vec3 displacement, float dt = 0.0f);
    // True when the last move ended on the ground (it moved down and was stopped
    // by a walkable surface).
    bool IsGrounded(ColliderId id) const;
    // Places the character at once, without collisions; clears its fall.
    void WarpCharacter(ColliderId id, glm::vec3 position);

    // --- stepping and queries -----------------------------------------------
    // Advances rigid bodies by dt (use kFixedStep) and recomputes trigger
    // overlaps; replaces Events().
    void Step(float dt);
    // Trigger events of the last Step; valid until the next Step.
    const std::vector<TriggerEvent>& Events() const;
    // Whether a trigger pair currently overlaps (as of the last Step).
    bool AreOverlapping(ColliderId a, ColliderId b) const;

    // Closest hit along the ray within maxDistance; direction need not be unit.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                 bool hitTriggers = true) const;
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       bool hitTriggers = true) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
