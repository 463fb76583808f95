// Walking agents on a NavMesh, in the manner of a navigation-mesh agent
// component: set a destination, and Update(dt) each frame moves every agent
// along its path, steering around the others.
//
// Agent life cycle: SetDestination -> PathPending() until the next Update
// has planned it -> HasPath() while walking -> on arrival (remaining
// distance within the stopping distance, at least 5 cm or one frame of
// travel) the agent stops dead, HasPath() turns false and
// RemainingDistance() reads 0. Warp places an agent at once and drops its
// path; SetStopped(true) halts it where it is and keeps the path.
//
// The NavMesh must outlive the crowd and not be rebuilt while it exists.
// Ids are never reused; calls with an unknown id are ignored and logged.
#pragma once
#include "platform/nav/NavMesh.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

namespace tb {

using NavAgentId = std::uint32_t;
inline constexpr NavAgentId kNoNavAgent = 0;

struct NavAgentParams {
    float radius = 0.4f;
    float height = 1.8f;
    float speed = 3.5f;          // maximum speed, units per second
    float acceleration = 8.0f;   // maximum change of velocity, units per second squared
    float angularSpeed = 120.0f; // degrees per second the facing turns towards the velocity
    float stoppingDistance = 0.0f;
    bool avoidOthers = true;     // steer around and keep apart from other agents
};

class NavCrowd {
public:
    explicit NavCrowd(const NavMesh& mesh, int maxAgents = 64, float maxAgentRadius = 1.0f);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Placed on the nearest walkable point (within the mesh's query extents).
    // kNoNavAgent when there is none or the crowd is full.
    NavAgentId AddAgent(glm::vec3 position, const NavAgentParams& params = {});
    bool RemoveAgent(NavAgentId id);
    bool Contains(NavAgentId id) const;
    std::size_t Count() const;

    // False (and nothing changes) when no walkable point is near the target.
    bool SetDestination(NavAgentId id, glm::vec3 target);
    void ResetPath(NavAgentId id);
    // Direct placement at the nearest walkable point; drops the path.
    bool Warp(NavAgentId id, glm::vec3 position);

    void Update(float dt);

    glm::vec3 Position(NavAgentId id) const;
    glm::vec3 Velocity(NavAgentId id) const;
    // Unit facing on the ground plane; turns towards the velocity at angularSpeed.
    glm::vec3 Forward(NavAgentId id) const;
    void SetForward(NavAgentId id, glm::vec3 forward);
    // The destination as snapped onto the mesh.
    glm::vec3 Destination(NavAgentId id) const;
    // The next corner of the path; the agent's position when it has none.
    glm::vec3 SteeringTarget(NavAgentId id) const;

    bool HasPath(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    // Along the path to its end; while pending, the straight-line distance to
    // the destination; 0 with no path.
    float RemainingDistance(NavAgentId id) const;

    float Speed(NavAgentId id) const;
    void SetSpeed(NavAgentId id, float speed);
    float Acceleration(NavAgentId id) const;
    void SetAcceleration(NavAgentId id, float acceleration);
    float StoppingDistance(NavAgentId id) const;
    void SetStoppingDistance(NavAgentId id, float distance);
    float AngularSpeed(NavAgentId id) const;
    void SetAngularSpeed(NavAgentId id, float degreesPerSecond);
    bool IsStopped(NavAgentId id) const;
    void SetStopped(NavAgentId id, bool stopped);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
