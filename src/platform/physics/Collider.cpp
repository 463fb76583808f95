// Collider components: registration with the physics service and the
// shapes' sizes.
#include "platform/physics/Collider.h"

#include <glm/common.hpp>

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tb {

// Ties a collider's lifecycle to the physics service: enabling registers it or switches it back
// on, disabling only switches it off, and destruction detaches it. The DescribeShape overrides
// turn local sizes and the lossy scale into the world sizes the service asks for.
Collider::~Collider() {
    // Normally gone through OnDestroy already; this covers a component that
    // is deleted without its lifecycle (its scene being torn down early).
    if (link_.system) link_.system->Detach(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return PhysicsSystem::LiveRigidbody(gameObject()); }

void Collider::OnEnable() {
    // A system kept in the link from an earlier enable is used before looking up the service.
    PhysicsSystem* system = link_.system ? link_.system : PhysicsSystem::Of(engine());
    if (system == nullptr) {
        Log::Debug("{} on '{}' has no physics system: it takes no part in physics", TypeName(),
                   gameObject().name());
        return;
    }
    system->Enable(*this);
}

void Collider::OnDisable() {
    if (link_.system) link_.system->Disable(*this);
}

void Collider::OnDestroy() {
    if (link_.system) link_.system->Detach(*this);
}

void BoxCollider::DescribeShape(ColliderDesc& desc, glm::vec3 scale) const {
    desc.shape = ColliderShape::Box;
    // Absolute values keep the extents positive under mirrored scales: size 2 at scale -3 gives a
    // half extent of 3. The offset below keeps its sign, so the centre is mirrored too.
    desc.halfExtents = glm::abs(size * scale) * 0.5f;
    desc.offset = center * scale;
}

void SphereCollider::DescribeShape(ColliderDesc& desc, glm::vec3 scale) const {
    const glm::vec3 s = glm::abs(scale);
    desc.shape = ColliderShape::Sphere;
    desc.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
    desc.offset = center * scale;
}

void CapsuleCollider::DescribeShape(ColliderDesc& desc, glm::vec3 scale) const {
    const glm::vec3 s = glm::abs(scale);
    desc.shape = ColliderShape::Capsule;
    desc.radius = std::abs(radius) * std::max(s.x, s.z);
    desc.height = std::abs(height) * s.y;
    desc.offset = center * scale;
}

}  // namespace tb
