// Rigid body component: velocity access through the collider that is the
// body, and re-registration when the body appears or goes.
#include "platform/physics/Rigidbody.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tb {

// Forwards velocity, impulse and sleep calls to the physics world, using the id of the object's
// first collider that is not a CharacterController. While that collider is not a registered
// dynamic body, or is inactive, written values wait in state_ instead. Enabling or destroying the
// component has the system refresh the collider, and enabling then hands over the waiting
// velocities.
Collider* Rigidbody::bodyCollider() const {
    for (const auto& c : gameObject().components()) {
        auto* collider = dynamic_cast<Collider*>(c.get());
        if (collider != nullptr && dynamic_cast<CharacterController*>(collider) == nullptr) return collider;
    }
    return nullptr;
}

bool Rigidbody::Simulated() const {
    const Collider* c = bodyCollider();
    return c != nullptr && c->link_.system != nullptr && c->link_.kind == ColliderKind::Dynamic;
}

glm::vec3 Rigidbody::velocity() const {
    if (!Simulated()) return state_.hasPending ? state_.pendingVelocity : glm::vec3(0.0f);
    const Collider* c = bodyCollider();
    return c->link_.system->world().LinearVelocity(c->id());
}

void Rigidbody::SetVelocity(glm::vec3 v) {
    if (Simulated() && bodyCollider()->isActiveAndEnabled()) {
        const Collider* c = bodyCollider();
        c->link_.system->world().SetLinearVelocity(c->id(), v);
        return;
    }
    // Kept for the moment the body is (re)enabled.
    state_.hasPending = true;
    state_.pendingVelocity = v;
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (!Simulated()) return state_.hasPending ? state_.pendingAngular : glm::vec3(0.0f);
    const Collider* c = bodyCollider();
    return c->link_.system->world().AngularVelocity(c->id());
}

void Rigidbody::SetAngularVelocity(glm::vec3 v) {
    if (Simulated() && bodyCollider()->isActiveAndEnabled()) {
        const Collider* c = bodyCollider();
        c->link_.system->world().SetAngularVelocity(c->id(), v);
        return;
    }
    // One hasPending flag covers both velocities, so a leftover linear value is zeroed before the
    // flag is raised. Otherwise setting a spin could bring an old velocity back.
    if (!state_.hasPending) state_.pendingVelocity = glm::vec3(0.0f);
    state_.hasPending = true;
    state_.pendingAngular = v;
}

void Rigidbody::AddImpulse(glm::vec3 impulse) {
    if (Simulated() && bodyCollider()->isActiveAndEnabled()) {
        const Collider* c = bodyCollider();
        c->link_.system->world().ApplyImpulse(c->id(), impulse);
        return;
    }
    // With no live body the impulse becomes a stored velocity change: 6 along x at mass 2 adds 3.
    // A mass of zero or below counts as 1.
    SetVelocity(velocity() + impulse / (mass > 0.0f ? mass : 1.0f));
}

bool Rigidbody::IsSleeping() const {
    if (!Simulated()) return false;
    const Collider* c = bodyCollider();
    return c->link_.system->world().IsSleeping(c->id());
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* system = PhysicsSystem::Of(engine())) system->BodiesChanged();
    // Added to an object whose collider is already registered: make it a body now.
    if (Collider* c = bodyCollider(); c != nullptr && c->link_.system != nullptr && c->isActiveAndEnabled()) {
        // Refresh goes first, so that the collider can already be a dynamic body when the waiting
        // velocity is applied.
        c->link_.system->Refresh(*c);
        c->link_.system->ApplyPendingVelocity(*c);
    }
}

void Rigidbody::OnDestroy() {
    // Raised before the system calls below, so that code they run already sees this component as
    // gone.
    state_.gone = true;
    if (PhysicsSystem* system = PhysicsSystem::Of(engine())) system->BodiesChanged();
    if (gameObject().isDestroying()) return;  // the collider goes too
    if (Collider* c = bodyCollider(); c != nullptr && c->link_.system != nullptr) c->link_.system->Refresh(*c);
}

}  // namespace tb
