// Steers the avatar towards a point the way a player would: it answers,
// frame by frame, which joystick direction to hold. The way follows the
// navmesh's corner path (planned again every half second, so a bump off
// the way is corrected); with no navmesh, or no path, it heads straight
// for the goal. Used by the automation's walk_to.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace tb {
class Engine;
}
class PlayerController;

class AvatarSteering {
public:
    static constexpr float kArriveDistance = 0.3f;  // metres, on the ground plane
    static constexpr double kReplanSeconds = 0.5;

    AvatarSteering(tb::Engine& engine, glm::vec3 goal);

    // The direction to hold now (x: right, y: forward = +Z), unit length, or
    // zero once `position` is within kArriveDistance of the goal.
    glm::vec2 Direction(glm::vec3 position);
    bool Arrived(glm::vec3 position) const;
    // Whether the last plan came from the navmesh.
    bool followsNavmesh() const { return navmesh_; }

private:
    void Plan(glm::vec3 position);

    tb::Engine& engine_;
    glm::vec3 goal_;
    std::vector<glm::vec3> corners_;
    size_t next_ = 0;
    double plannedAt_ = -1e9;
    bool navmesh_ = false;
};

// The avatar of the running farm (GameManager's player), or null.
PlayerController* FindAvatar(tb::Engine& engine);
