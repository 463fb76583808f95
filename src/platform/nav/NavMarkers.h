// Markers that tell the NavigationSystem what the navmesh is made of:
// walkable ground (NavWalkable) and solid obstacles (NavObstacle). A marker
// counts while it is enabled on an active object; sizes are in the object's
// local space (so they rotate and scale with it). Switching a marker on or
// off, or moving it, rebuilds the mesh (see NavigationSystem).
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace tb {

class NavGeometry;
class NavigationSystem;

// The world box of a marker, as handed to the mesh build.
struct NavMarkerBox {
    glm::vec3 center{0.0f};
    glm::vec3 halfExtents{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const NavMarkerBox& o) const {
        return center == o.center && halfExtents == o.halfExtents && rotation == o.rotation;
    }
};

// Common part of the two markers: registration with the service.
class NavMarker : public Component {
public:
    ~NavMarker() override;

    glm::vec3 center{0.0f};

    // The marker's box in the world now.
    NavMarkerBox WorldBox() const;
    // Adds the marker to a build's input.
    virtual void AddTo(NavGeometry& geometry) const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    NavMarker() = default;
    NavMarker(const NavMarker&) = default;
    virtual glm::vec3 LocalSize() const = 0;

private:
    friend class NavigationSystem;
    // The service it registered with; copies start unregistered.
    struct Link {
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) = default;
        NavigationSystem* system = nullptr;
    };
    Link link_;
};

// Walkable ground: a flat rectangle `size.x` by `size.z` at the centre's
// height when size.y is 0, otherwise a box whose top face is walkable.
class NavWalkable : public NavMarker {
    TB_COMPONENT(NavWalkable)
    glm::vec3 size{1.0f, 0.0f, 1.0f};

    void AddTo(NavGeometry& geometry) const override;

protected:
    glm::vec3 LocalSize() const override { return size; }
};

// A solid box agents walk around (its top is never walkable).
class NavObstacle : public NavMarker {
    TB_COMPONENT(NavObstacle)
    glm::vec3 size{1.0f};

    void AddTo(NavGeometry& geometry) const override;

protected:
    glm::vec3 LocalSize() const override { return size; }
};

}  // namespace tb
