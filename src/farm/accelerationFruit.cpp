/*
 * Adds kExtraFall times the frame's length to the body's downward velocity, so a frame of 0.02
 * seconds adds 1 unit per second and a missing body is skipped.
 */
#include "farm/accelerationFruit.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"

void accelerationFruit::Awake() {
    if (!rigi) rigi = gameObject().GetComponent<tb::Rigidbody>();
}

void accelerationFruit::Update() {
    tb::Rigidbody* body = rigi.Get();
    if (!body) return;
    const float dt = float(engine().time().deltaTime());
    body->SetVelocity(body->velocity() + glm::vec3(0.0f, -kExtraFall * dt, 0.0f));
}

void accelerationFruit::OnCloned(const tb::CloneMap& map) { map.Remap(rigi); }
