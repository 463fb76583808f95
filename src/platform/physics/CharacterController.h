// The character mover of a walking avatar: an upright capsule that moves only
// through Move, colliding with solid colliders, sliding along walls and
// climbing steps up to stepOffset. The transform's position follows every
// move; its rotation is left to the caller (the capsule never turns).
// Moving the transform from game code places the character there.
//
// Gravity is the caller's: put the fall into the displacement, as an avatar
// controller accumulates its own vertical speed. isGrounded is true when the
// last move went down and was stopped by walkable ground.
//
// It is a Collider: triggers it touches report it (with its object's tag),
// and it is the `other` of their callbacks.
#pragma once
#include <glm/vec3.hpp>

#include "platform/physics/Collider.h"

namespace tb {

class CharacterController : public Collider {
    TB_COMPONENT(CharacterController)

    float radius = 0.5f;
    float height = 2.0f;  // full height, caps included
    glm::vec3 center{0.0f};  // capsule centre from the transform's position (not rotated)
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees

    // Moves now by `displacement` (world units); returns isGrounded(). A
    // disabled or inactive controller does not move. With no PhysicsSystem
    // the transform simply moves (no collisions, never grounded).
    bool Move(glm::vec3 displacement);
    bool isGrounded() const;
    // The last move's actual displacement divided by its frame time.
    glm::vec3 velocity() const { return state_.velocity; }

protected:
    void DescribeShape(ColliderDesc& desc, glm::vec3 scale) const override;

private:
    friend class PhysicsSystem;
    // Runtime state; copies start fresh.
    struct State {
        State() = default;
        State(const State&) {}
        State& operator=(const State&) = default;
        glm::vec3 velocity{0.0f};
    };
    State state_;
};

}  // namespace tb
