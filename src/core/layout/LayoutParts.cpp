/*
 * Adds box colliders, navigation obstacles and child anchors to scene objects, and returns the new
 * collider or child so the caller can adjust it further.
 */
#include "core/layout/LayoutParts.h"

#include "platform/nav/NavMarkers.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace layout {

tb::BoxCollider& AddZone(tb::GameObject& at, glm::vec3 center, glm::vec3 size) {
    auto& zone = at.AddComponent<tb::BoxCollider>();
    zone.isTrigger = true;
    zone.center = center;
    zone.size = size;
    return zone;
}

tb::BoxCollider& AddSolid(tb::GameObject& at, glm::vec3 center, glm::vec3 size, bool navObstacle) {
    auto& body = at.AddComponent<tb::BoxCollider>();
    body.center = center;
    body.size = size;
    if (navObstacle) {
        // The obstacle gets its own copy of the box, so a caller that later resizes the returned
        // collider has to change the obstacle as well.
        auto& obstacle = at.AddComponent<tb::NavObstacle>();
        obstacle.center = center;
        obstacle.size = size;
    }
    return body;
}

tb::GameObject& AddAnchor(tb::GameObject& parent, std::string name, glm::vec3 localPosition, bool active) {
    tb::GameObject& anchor = parent.CreateChild(std::move(name));
    anchor.transform().SetLocalPosition(localPosition);
    if (!active) anchor.SetActive(false);
    return anchor;
}

}  // namespace layout
