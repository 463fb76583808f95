// Conversions between glm and Bullet math types. Private to the physics
// library: only its .cpp files include Bullet.
#pragma once
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tb::physics_detail {

inline btVector3 ToBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// World transform of a collider whose centre is `offset` in its owner's frame.
inline btTransform ColliderTransform(glm::vec3 position, const glm::quat& rotation, glm::vec3 offset) {
    const glm::quat r = glm::normalize(rotation);
    return btTransform(ToBt(r), ToBt(position + r * offset));
}

}  // namespace tb::physics_detail
