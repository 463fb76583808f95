// Position, rotation and scale of a game object relative to its parent.
//
// World values (matrix, rotation, lossy scale) are cached. Every write of a
// local value that changes it, and every change of parent, marks the
// transform and all its descendants stale; a stale transform recomputes its
// world values from its parent's on the next read. Invariant: a transform
// whose world values are up to date has an up-to-date parent (so marking
// stops at a transform that is stale already: its subtree is stale too).
// The world values are the same numbers the parent chain gives when
// multiplied out on every read.
#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace tb {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& r);
    void SetLocalScale(const glm::vec3& s);
    // Euler angles in degrees (applied Z, then X, then Y).
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // Product of the scales up the chain (rotation ignored).
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;  // +Z
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y
    // Turns so that forward points at the target (around world up).
    void LookAt(const glm::vec3& target);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

    // Hierarchy shortcuts (same as on the game object).
    int childCount() const;
    Transform* GetChild(int index) const;
    // Finds a descendant by a slash-separated path of names ("Body/Hat").
    Transform* Find(const std::string& path) const;
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // Grows whenever the world pose or scale changes after it was last read
    // (a local value of this transform or of a parent changed, or the parent
    // did). Services that mirror transforms (physics) keep the value read
    // together with the pose and compare it to skip unmoved objects.
    uint32_t worldVersion() const { return version_; }
    // Marks this transform and its descendants stale (the scene calls it when
    // the parent changes).
    void MarkWorldChanged();

private:
    // Brings the cached world values up to date (parents first).
    void UpdateWorld() const;

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    // Cached world values, valid while !stale_.
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 lossyScale_{1.0f};
    mutable bool stale_ = true;
    uint32_t version_ = 0;
};

}  // namespace tb
