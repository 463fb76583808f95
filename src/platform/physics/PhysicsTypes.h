// Plain value types of the physics service: shapes, body descriptions,
// trigger events and ray hits. No Bullet type appears here, so scene code can
// include this header freely.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace tb {

// Handle of anything the physics world holds (collider, rigid body,
// character). Ids are never reused within one world; 0 is "none".
using ColliderId = std::uint32_t;
inline constexpr ColliderId kNoCollider = 0;

// Position and rotation of the object that owns a collider. The collider's
// centre sits at position + rotation * offset.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

// How a non-dynamic collider moves. Static ones may still be moved with
// SetPose, but a pair of two static colliders never produces trigger events
// (as in most engines: a trigger on the static ground does not "touch" it).
enum class ColliderMotion : std::uint8_t { Static, Kinematic };

enum class ColliderKind : std::uint8_t { None, Static, Kinematic, Dynamic, Character };

struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 halfExtents{0.5f};  // Box
    float radius = 0.5f;          // Sphere, Capsule
    float height = 2.0f;          // Capsule: full height along local Y, caps included
    glm::vec3 offset{0.0f};       // centre in the owner's local frame
    bool isTrigger = false;       // overlaps are reported, nothing is blocked
    bool enabled = true;          // a disabled collider reports nothing and blocks nothing
    std::string tag;
    std::uint64_t userId = 0;  // opaque to physics: the owner's id for event delivery
};

struct RigidBodyDesc {
    float mass = 1.0f;
    float friction = 0.5f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    bool freezeRotation = false;
    bool useGravity = true;  // false: the world's gravity does not pull this body
};

// A capsule that walks: moved only by MoveCharacter, slides along walls,
// climbs steps up to stepHeight and stands on the ground.
struct CharacterDesc {
    float radius = 0.4f;
    float height = 1.8f;  // full height, caps included
    glm::vec3 offset{0.0f};  // capsule centre relative to the character's position
    float stepHeight = 0.3f;
    float maxSlopeDegrees = 45.0f;
    // Extra downward acceleration the mover applies itself on each move.
    // 0 (the default) leaves falling to the caller, which puts its own
    // gravity into the displacement it passes to MoveCharacter.
    float gravity = 0.0f;
    bool enabled = true;
    std::string tag;
    std::uint64_t userId = 0;
};

enum class TriggerPhase : std::uint8_t { Enter, Stay, Exit };

// Why an Exit was reported.
enum class ExitCause : std::uint8_t {
    None,       // Enter and Stay events
    Separated,  // the two stopped overlapping
    Disabled,   // one of the two was disabled
    Removed,    // one of the two was removed from the world
};

// One overlapping pair of a trigger zone and another collider (solid,
// character or another trigger). A pair of two triggers gives one event per
// step, with `trigger` the lower id. Deliver each event to both objects:
// the trigger's owner gets (phase, other), the other's owner gets
// (phase, trigger). All fields are copies, valid after either side is gone.
struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    ExitCause cause = ExitCause::None;
    ColliderId trigger = kNoCollider;
    ColliderId other = kNoCollider;
    std::uint64_t triggerUserId = 0;
    std::uint64_t otherUserId = 0;
    std::string triggerTag;
    std::string otherTag;
    bool otherIsTrigger = false;
};

struct RaycastHit {
    ColliderId collider = kNoCollider;
    std::uint64_t userId = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    bool isTrigger = false;
};

}  // namespace tb
