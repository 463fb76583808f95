// Collider components: the scene side of a shape in the physics world.
//
// One collider component is one shape in the PhysicsSystem's world. It takes
// part while the component is enabled and its object is active; its tag is
// the object's tag; it follows the object's transform. Sizes are in the
// object's local space and scale with its lossy scale, as drawn models do.
//
// How a collider moves in the world:
// - the collider on an object with a Rigidbody (the first non-character
//   collider there) is that body: simulated, the transform follows it;
// - a collider on an object (or under an object) that has a Rigidbody or a
//   CharacterController moves with that body: kinematic from the start;
// - any other collider is static until its transform changes after it has
//   been through a physics step; from then on it is kinematic. (Static
//   triggers do not see static colliders, kinematic ones do: a zone carried
//   by a walking character must be kinematic, a crop tile need not be.)
//
// Trigger callbacks go to every component of the collider's object, the
// collider's own included; see PhysicsSystem for the rules.
#pragma once
#include <glm/vec3.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace tb {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
public:
    ~Collider() override;

    // A trigger reports overlaps and blocks nothing. May be changed at any
    // time; the world copy is re-made at the next physics step.
    bool isTrigger = false;

    // The world's id while registered; kNoCollider before the first enable,
    // after destruction, or when the engine has no PhysicsSystem.
    ColliderId id() const { return link_.id; }
    // The Rigidbody on this object, if any (also when this collider is not
    // the body itself).
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider() = default;
    Collider(const Collider&) = default;

    // Fills shape, halfExtents, radius, height and offset for the object's
    // lossy scale.
    virtual void DescribeShape(ColliderDesc& desc, glm::vec3 scale) const = 0;

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    friend class CharacterController;

    // World bookkeeping of one registered collider. Copies (Instantiate)
    // start unregistered.
    struct Link {
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) = default;

        PhysicsSystem* system = nullptr;
        ColliderId id = kNoCollider;
        ColliderKind kind = ColliderKind::None;
        bool trigger = false;
        bool stepped = false;  // has been through a step since it was (re)enabled
        Pose lastPose;         // the transform as last synced or written
        // A static or kinematic collider with no Rigidbody or character on
        // or above it: while its transform (worldVersion), its settings and
        // the bodies around (PhysicsSystem's body epoch) stay as they were
        // at the last sync, the sync has nothing to do.
        bool plain = false;
        uint32_t syncedVersion = 0;
        uint64_t syncedBodies = 0;
        glm::vec3 scale{1.0f};  // the lossy scale the shape was sized for
        std::string tag;
        ColliderDesc shape;    // the size in the world
        RigidBodyDesc body;    // Dynamic
        CharacterDesc character;  // Character
    };
    Link link_;
};

// An oriented box around `center`, `size` across.
class BoxCollider : public Collider {
    TB_COMPONENT(BoxCollider)
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

protected:
    void DescribeShape(ColliderDesc& desc, glm::vec3 scale) const override;
};

// A sphere; the radius scales with the largest scale axis.
class SphereCollider : public Collider {
    TB_COMPONENT(SphereCollider)
    glm::vec3 center{0.0f};
    float radius = 0.5f;

protected:
    void DescribeShape(ColliderDesc& desc, glm::vec3 scale) const override;
};

// An upright capsule (along local Y); `height` includes both caps. The
// radius scales with the larger of the X and Z scales, the height with Y.
class CapsuleCollider : public Collider {
    TB_COMPONENT(CapsuleCollider)
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;

protected:
    void DescribeShape(ColliderDesc& desc, glm::vec3 scale) const override;
};

}  // namespace tb
