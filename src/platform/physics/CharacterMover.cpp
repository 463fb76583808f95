// Immediate, displacement-driven moves on top of btKinematicCharacterController.
#include "platform/physics/CharacterMover.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace tb::physics_detail {

namespace {
// Far beyond any speed the game produces; the base class clamps vertical
// speed to these and we want the caller's displacement applied as given.
constexpr btScalar kUnclampedSpeed = 1000.0f;
}  // namespace

CharacterMover::CharacterMover(btPairCachingGhostObject* ghost, btConvexShape* shape, btScalar stepHeight,
                               btScalar maxSlopeRadians, btScalar ownGravity)
    : btKinematicCharacterController(ghost, shape, stepHeight, btVector3(0, 1, 0)), ownGravity_(ownGravity) {
    // The base constructor turns the ghost from its Z-up default towards the
    // given up axis, which lays our (already Y-up) capsule on its side.
    btTransform upright = ghost->getWorldTransform();
    upright.setRotation(btQuaternion::getIdentity());
    ghost->setWorldTransform(upright);
    // Vertical motion comes from the displacement (plus ownGravity below),
    // never from the controller's own gravity.
    m_gravity = 0;
    m_jumpAxis = m_up;
    m_jumpSpeed = kUnclampedSpeed;
    m_SetjumpSpeed = kUnclampedSpeed;
    m_fallSpeed = kUnclampedSpeed;
    setMaxSlope(maxSlopeRadians);
    // Sweep against the whole world, not only the ghost's cached overlaps, so
    // a long move cannot skip an obstacle outside last step's bounding box.
    setUseGhostSweepTest(false);
}

void CharacterMover::MoveBy(btCollisionWorld* world, const btVector3& displacement, btScalar dt) {
    // The base class works in speeds over a time step; any positive step
    // gives the same displacement, so without a frame time use 1.
    const btScalar step = dt > 0 ? dt : btScalar(1);
    btScalar dy = displacement.dot(m_up);
    const btVector3 horizontal = displacement - m_up * dy;
    if (ownGravity_ > 0 && dt > 0) {
        fallSpeed_ -= ownGravity_ * dt;
        dy += fallSpeed_ * dt;
    }
    m_verticalVelocity = dy / step;
    m_verticalOffset = 0;
    m_wasJumping = false;
    setWalkDirection(horizontal);
    preStep(world);
    playerStep(world, step);
    // stepDown zeroes the vertical speed exactly when the floor stops the drop.
    grounded_ = dy < 0 && m_verticalVelocity == 0;
    if (grounded_) fallSpeed_ = 0;
    m_verticalVelocity = 0;
    m_verticalOffset = 0;
}

void CharacterMover::Place(const btVector3& centre) {
    warp(centre);
    fallSpeed_ = 0;
    grounded_ = false;
    m_verticalVelocity = 0;
    m_verticalOffset = 0;
}

}  // namespace tb::physics_detail
