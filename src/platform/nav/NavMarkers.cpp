// Navmesh markers: registration with the navigation service and their boxes.
#include "platform/nav/NavMarkers.h"

#include <glm/common.hpp>

#include "platform/base/Log.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tb {

// The derived part is already destroyed here, so RemoveMarker must not call the marker's pure
// virtual methods.
NavMarker::~NavMarker() {
    if (link_.system) link_.system->RemoveMarker(*this);
}

NavMarkerBox NavMarker::WorldBox() const {
    const Transform& t = transform();
    NavMarkerBox box;
    box.center = t.TransformPoint(center);
    // abs keeps extents positive under mirrored scales: size (2,0,4) with scale (-1,1,3) gives
    // (1,0,6).
    box.halfExtents = glm::abs(LocalSize() * t.lossyScale()) * 0.5f;
    box.rotation = t.rotation();
    return box;
}

// Reuses an existing link before asking the engine. Without a system the marker simply stays
// unregistered.
void NavMarker::OnEnable() {
    NavigationSystem* system = link_.system ? link_.system : NavigationSystem::Of(engine());
    if (system == nullptr) {
        Log::Debug("{} on '{}': no navigation system", TypeName(), gameObject().name());
        return;
    }
    system->AddMarker(*this);
}

void NavMarker::OnDisable() {
    if (link_.system) link_.system->RemoveMarker(*this);
}

void NavWalkable::AddTo(NavGeometry& geometry) const {
    const NavMarkerBox box = WorldBox();
    // A box with height is walkable on its top face, half a height above the centre.
    if (box.halfExtents.y > 0.0f) {
        geometry.AddGroundBox(box.center, box.halfExtents, box.rotation);
        return;
    }
    // Rotated half edges; adding and subtracting them yields the corners in order around the quad,
    // as AddGroundQuad needs.
    const glm::vec3 x = box.rotation * glm::vec3(box.halfExtents.x, 0.0f, 0.0f);
    const glm::vec3 z = box.rotation * glm::vec3(0.0f, 0.0f, box.halfExtents.z);
    geometry.AddGroundQuad(box.center - x - z, box.center + x - z, box.center + x + z, box.center - x + z);
}

void NavObstacle::AddTo(NavGeometry& geometry) const {
    const NavMarkerBox box = WorldBox();
    geometry.AddObstacleBox(box.center, box.halfExtents, box.rotation);
}

}  // namespace tb
