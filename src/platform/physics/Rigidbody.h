// A rigid body: makes the first (non-character) collider of its object a
// simulated body that falls and rests; the object's transform follows it
// after every physics step. Moving the transform from game code teleports
// the body (its velocity is kept). A body (re)enabled starts at rest unless a
// velocity was set while it was off.
//
// The settings (mass, drags, useGravity, isKinematic, freezeRotation) are
// read when the body is made and again at every physics step; a change
// re-makes the body, keeping its velocity. An isKinematic body is moved only
// by its transform. A trigger collider never becomes a simulated body: it
// stays a kinematic zone that follows the transform.
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace tb {

class Collider;

class Rigidbody : public Component {
    TB_COMPONENT(Rigidbody)

    float mass = 1.0f;
    float drag = 0.0f;          // linear damping
    float angularDrag = 0.05f;  // angular damping
    float friction = 0.5f;
    float bounciness = 0.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;

    // World velocity in units per second (zero while the body is not simulated).
    glm::vec3 velocity() const;
    void SetVelocity(glm::vec3 velocity);
    // Radians per second around each world axis.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(glm::vec3 velocity);
    // An instant change of momentum (mass times velocity).
    void AddImpulse(glm::vec3 impulse);
    // Resting and put to sleep by the solver.
    bool IsSleeping() const;
    // The collider that is this body, or null when the object has none.
    Collider* bodyCollider() const;

    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;

    // Runtime state; copies start fresh.
    struct State {
        State() = default;
        State(const State&) {}
        State& operator=(const State&) = default;
        bool gone = false;  // destroyed: no longer makes its collider a body
        bool hasPending = false;
        glm::vec3 pendingVelocity{0.0f};
        glm::vec3 pendingAngular{0.0f};
    };
    State state_;
    bool Simulated() const;
};

}  // namespace tb
