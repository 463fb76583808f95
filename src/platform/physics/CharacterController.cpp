// Character mover component: moves through the physics service and keeps
// the transform on the capsule.
#include "platform/physics/CharacterController.h"

#include <glm/common.hpp>

#include <algorithm>

#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tb {

// Moves an upright capsule through the physics service, or shifts the transform directly when the
// controller isn't registered there. Move and isGrounded both depend on the link that enabling
// sets up, and DescribeShape gives the service the capsule's scaled size.
bool CharacterController::Move(glm::vec3 displacement) {
    if (!isActiveAndEnabled()) return false;
    const glm::vec3 before = transform().position();
    const float dt = engine().time().deltaTime();
    bool grounded = false;
    if (link_.system != nullptr && link_.id != kNoCollider) {
        grounded = link_.system->MoveCharacter(*this, displacement);
    } else {
        transform().SetPosition(before + displacement);
    }
    // Uses the distance really covered: a 0.1 move stopped by a wall after 0.04, with dt 0.02,
    // gives 2, not 5. A zero frame time gives zero velocity.
    state_.velocity = dt > 0.0f ? (transform().position() - before) / dt : glm::vec3(0.0f);
    return grounded;
}

bool CharacterController::isGrounded() const {
    if (link_.system == nullptr || link_.id == kNoCollider) return false;
    return link_.system->world().IsGrounded(link_.id);
}

void CharacterController::DescribeShape(ColliderDesc& desc, glm::vec3 scale) const {
    const glm::vec3 s = glm::abs(scale);
    desc.shape = ColliderShape::Capsule;
    desc.radius = std::abs(radius) * std::max(s.x, s.z);
    desc.height = std::abs(height) * s.y;
    desc.offset = center * scale;
}

}  // namespace tb
