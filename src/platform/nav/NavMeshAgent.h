// A walking agent on the navmesh: set a destination and the agent walks
// there along a path, steering around other agents; the object's transform
// follows it (position always, rotation when updateRotation is set).
//
// The settings (speed, acceleration, ...) are plain fields: a change is taken
// up at the next agent update (the start of the next frame), so game code can
// set `acceleration` every frame. A change of radius, height or avoidOthers
// makes the agent join the crowd again where it stands (its path is kept). The agent joins the crowd while it is
// enabled on an active object and the navmesh exists; an agent made before
// the mesh, or standing off it, is placed (at its transform's position) as
// soon as it can be, and a destination set meanwhile is walked to then.
// Moving the transform from game code places the agent there (its path is
// kept); Warp does the same and drops the path.
//
// Path life cycle: SetDestination -> pathPending() until the next agent
// update has planned it -> hasPath() while walking -> on arrival (within
// stoppingDistance) hasPath() turns false and remainingDistance() reads 0.
// Disabling the agent drops its path.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/nav/NavCrowd.h"
#include "platform/scene/Component.h"

namespace tb {

class NavigationSystem;

class NavMeshAgent : public Component {
    TB_COMPONENT(NavMeshAgent)
    ~NavMeshAgent() override;

    float speed = 3.5f;          // maximum speed, units per second
    float acceleration = 8.0f;   // units per second squared
    float angularSpeed = 120.0f; // degrees per second the facing turns
    float stoppingDistance = 0.0f;
    float radius = 0.4f;
    float height = 1.8f;
    bool avoidOthers = true;     // steer around other agents
    bool isStopped = false;      // halts where it is, keeping the path
    bool updateRotation = true;  // the transform turns with the agent's facing

    // False when the mesh exists and nothing walkable is near the target.
    bool SetDestination(glm::vec3 target);
    // The destination (snapped onto the mesh once placed).
    glm::vec3 destination() const;
    // Places the agent at the nearest walkable point now and drops its path.
    // False when it cannot be placed there (the transform still moves).
    bool Warp(glm::vec3 position);
    void ResetPath();

    bool isOnNavMesh() const { return link_.id != kNoNavAgent; }
    bool hasPath() const;
    bool pathPending() const;
    // Along the path to its end; straight-line while pending; 0 with no path.
    float remainingDistance() const;
    // The next corner of the path; the agent's position when it has none.
    glm::vec3 steeringTarget() const;
    glm::vec3 velocity() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    // Crowd bookkeeping; copies start unregistered.
    struct Link {
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) = default;
        NavigationSystem* system = nullptr;
        NavAgentId id = kNoNavAgent;
        bool wantPath = false;     // a destination to walk to (set, not yet reached)
        glm::vec3 target{0.0f};
        glm::vec3 lastPosition{0.0f};  // the transform as last written
        glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
        NavAgentParams pushed;     // the settings the crowd has
        bool pushedStopped = false;
        bool placeFailed = false;  // off the mesh at failedAt: tried again once it moves
        glm::vec3 failedAt{0.0f};
    };
    Link link_;
    NavCrowd* Crowd() const;
};

}  // namespace tb
