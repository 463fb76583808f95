#include "player/AvatarSteering.h"

#include <glm/geometric.hpp>

#include "core/GameManager.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/Engine.h"
#include "player/PlayerController.h"

namespace {

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

}  // namespace

AvatarSteering::AvatarSteering(tb::Engine& engine, glm::vec3 goal) : engine_(engine), goal_(goal) {}

bool AvatarSteering::Arrived(glm::vec3 position) const {
    return glm::length(Flat(goal_ - position)) < kArriveDistance;
}

void AvatarSteering::Plan(glm::vec3 position) {
    plannedAt_ = engine_.time().time();
    corners_.clear();
    next_ = 0;
    navmesh_ = false;
    const tb::NavigationSystem* nav = tb::NavigationSystem::Of(engine_);
    if (nav && nav->isBuilt()) {
        // The avatar's feet and the goal may stand just off the mesh's
        // eroded edge: start and end at the nearest walkable points.
        glm::vec3 from = position, to = goal_;
        nav->SamplePosition(position, 2.0f, from);
        nav->SamplePosition(goal_, 2.0f, to);
        tb::NavPath path;
        if (nav->CalculatePath(from, to, path) && path.corners.size() >= 2) {
            corners_.assign(path.corners.begin() + 1, path.corners.end());
            navmesh_ = true;
        }
    }
    // The last stretch (or the whole way, without a mesh) goes to the goal itself.
    corners_.push_back(goal_);
}

glm::vec2 AvatarSteering::Direction(glm::vec3 position) {
    if (Arrived(position)) return glm::vec2(0.0f);
    if (corners_.empty() || engine_.time().time() - plannedAt_ >= kReplanSeconds) Plan(position);
    // Corners reached are passed; the goal is never passed.
    while (next_ + 1 < corners_.size() && glm::length(Flat(corners_[next_] - position)) < 0.15f) ++next_;
    const glm::vec2 towards = Flat(corners_[next_] - position);
    const float length = glm::length(towards);
    return length > 1e-5f ? towards / length : glm::vec2(0.0f);
}

PlayerController* FindAvatar(tb::Engine& engine) {
    if (GameManager::instance)
        if (tb::GameObject* player = GameManager::instance->player.Get())
            if (auto* controller = player->GetComponent<PlayerController>()) return controller;
    return engine.scenes().FindObjectOfType<PlayerController>();
}
