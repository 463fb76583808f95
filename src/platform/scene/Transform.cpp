/*
 * Keeps a game object's local pose and derives its world pose on demand, while the parent and
 * child links stay with the owner. World setters convert their argument through the parent and end
 * in the local setters. A local write that changes bits marks the subtree stale, and the next
 * world read rebuilds matrix, rotation and scale from the nearest up-to-date ancestor downwards.
 * The cached members are mutable, so a const read may write them, here and in ancestors.
 */
#include "platform/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <cstring>

#include "platform/scene/GameObject.h"

namespace tb {
namespace {

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Z first, then X, then Y: yaw applied last, as level designers expect.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // Inverse of EulerToQuat (Y * X * Z order).
    const glm::mat3 m = glm::mat3_cast(q);
    // In this order m[2][1] is -sin(x). The clamp stops rounding slightly past 1 from making asin
    // return NaN.
    float x = std::asin(glm::clamp(-m[2][1], -1.0f, 1.0f));
    float y, z;
    // Beyond roughly 89.2 degrees of pitch, yaw and roll turn about nearly the same axis and can't
    // be told apart. The else branch gives the whole turn to yaw and sets roll to 0, so the angles
    // can differ from those once set.
    if (std::abs(m[2][1]) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    // Negative angles wrap up by a full turn: a pitch set as -30 reads back as 330.
    for (int i = 0; i < 3; ++i)
        if (d[i] < 0.0f) d[i] += 360.0f;
    return d;
}

// Bitwise comparison: a write of the very same value keeps the cache, any
// other write (even -0 for 0) refreshes it, so the cache never differs from
// what the values would give.
template <typename T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (Same(p, localPosition_)) return;
    localPosition_ = p;
    MarkWorldChanged();
}

void Transform::SetLocalRotation(const glm::quat& r) {
    if (Same(r, localRotation_)) return;
    localRotation_ = r;
    MarkWorldChanged();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    if (Same(s, localScale_)) return;
    localScale_ = s;
    MarkWorldChanged();
}

void Transform::MarkWorldChanged() {
    if (stale_) return;  // its descendants are stale already
    stale_ = true;
    // Counts once per stale period: three moves without a world read between them add 1, not 3. A
    // new transform starts stale, so changes before its first world read add nothing.
    ++version_;
    for (const auto& child : owner_->children()) child->transform().MarkWorldChanged();
}

void Transform::UpdateWorld() const {
    if (!stale_) return;
    // Applies scale first, then rotation, then translation: with scale 2, no rotation and position
    // (5,0,0), the local point (1,0,0) lands at (7,0,0).
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(glm::mat4(1.0f), localScale_);
    if (const Transform* p = parent()) {
        // The parent must be refreshed before its cached values are used below; the recursion ends
        // at the first ancestor that isn't stale.
        p->UpdateWorld();
        world_ = p->world_ * m;
        worldRotation_ = p->worldRotation_ * localRotation_;
        lossyScale_ = p->lossyScale_ * localScale_;
    } else {
        world_ = m;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    stale_ = false;
}

glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

glm::mat4 Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    UpdateWorld();  // a read: the next change counts in worldVersion
    if (Transform* p = parent()) return p->TransformPoint(localPosition_);
    return localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    if (Transform* p = parent()) {
        // Undoes the parent's full matrix: under an unrotated root at (10,0,0) with scale 2, world
        // (14,0,0) becomes local (2,0,0).
        SetLocalPosition(p->InverseTransformPoint(world));
    } else {
        SetLocalPosition(world);
    }
}

glm::quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    if (Transform* p = parent()) {
        // Solves parent * local = world for local; the inverse has to stand on the left. With a
        // parent yaw of 90 and a wanted yaw of 120, local yaw becomes 30.
        SetLocalRotation(glm::inverse(p->rotation()) * world);
    } else {
        SetLocalRotation(world);
    }
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::lossyScale() const {
    UpdateWorld();
    return lossyScale_;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::LookAt(const glm::vec3& target) {
    glm::vec3 dir = target - position();
    // A target at the object's own position gives no direction, and normalizing zero would yield
    // NaN, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // quatLookAtLH maps +Z onto the direction.
    SetRotation(glm::quatLookAtLH(dir, std::abs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0)));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Uses the rotation alone, so neither position nor scale affects the result.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

int Transform::childCount() const { return owner_->childCount(); }

Transform* Transform::GetChild(int index) const {
    GameObject* c = owner_->GetChild(index);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::Find(const std::string& path) const {
    GameObject* g = owner_->Find(path);
    return g ? &g->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

}  // namespace tb
