// Position, rotation and scale of a game object relative to its parent.
// World values are derived from the parent chain on every read, so there is
// no cached state to go stale when a parent moves.
#pragma once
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
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    void SetLocalRotation(const glm::quat& r) { localRotation_ = r; }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }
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

private:
    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace tb
