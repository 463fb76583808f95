// Small building steps shared by prefab functions: trigger zones, solid
// bodies that agents walk around, and empty anchors (positions other parts
// of the game look up).
#pragma once
#include <glm/vec3.hpp>

#include <string>

namespace tb {
class BoxCollider;
class GameObject;
}  // namespace tb

namespace layout {

// A trigger BoxCollider on `at` (the object's tag is the collider's tag:
// zones leave it empty; the avatar's colliders carry "MainPlayer").
tb::BoxCollider& AddZone(tb::GameObject& at, glm::vec3 center, glm::vec3 size);
// A solid BoxCollider on `at` and, when `navObstacle`, a NavObstacle of the
// same box, so walking agents go around it.
tb::BoxCollider& AddSolid(tb::GameObject& at, glm::vec3 center, glm::vec3 size, bool navObstacle = true);
// A child object at a local position, active or not.
tb::GameObject& AddAnchor(tb::GameObject& parent, std::string name, glm::vec3 localPosition, bool active = true);

}  // namespace layout
