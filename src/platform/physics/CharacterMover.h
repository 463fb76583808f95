// Bullet's kinematic character controller driven the way game code expects
// of a character mover: one immediate collide-and-slide move per call, with
// the vertical part of the displacement honoured and "grounded" meaning the
// move was stopped by the floor. Private to the physics library.
#pragma once
#include <BulletDynamics/Character/btKinematicCharacterController.h>

class btCollisionWorld;

namespace tb::physics_detail {

class CharacterMover : public btKinematicCharacterController {
public:
    CharacterMover(btPairCachingGhostObject* ghost, btConvexShape* shape, btScalar stepHeight,
                   btScalar maxSlopeRadians, btScalar ownGravity);

    // Moves now; ownGravity (if any) is integrated over dt.
    void MoveBy(btCollisionWorld* world, const btVector3& displacement, btScalar dt);
    // Places the capsule centre at `centre` and clears the fall.
    void Place(const btVector3& centre);

    bool Grounded() const { return grounded_; }

private:
    btScalar ownGravity_;
    btScalar fallSpeed_ = 0;  // accumulated from ownGravity, reset on landing
    bool grounded_ = false;
};

}  // namespace tb::physics_detail
