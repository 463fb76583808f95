// Navmesh agent component: path requests and queries through the crowd of
// the navigation service.
#include "platform/nav/NavMeshAgent.h"

#include <glm/geometric.hpp>

#include "platform/base/Log.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tb {

// RemoveAgent clears link_.system, so an agent already unregistered by OnDisable does nothing
// here.
NavMeshAgent::~NavMeshAgent() {
    if (link_.system) link_.system->RemoveAgent(*this);
}

// Null unless the agent is registered, has an id and the service has a crowd. The other methods
// take null as "not placed" and answer from link_ or the transform.
NavCrowd* NavMeshAgent::Crowd() const {
    return link_.system != nullptr && link_.id != kNoNavAgent ? link_.system->crowd() : nullptr;
}

void NavMeshAgent::OnEnable() {
    NavigationSystem* system = link_.system ? link_.system : NavigationSystem::Of(engine());
    if (system == nullptr) {
        Log::Debug("NavMeshAgent on '{}': no navigation system", gameObject().name());
        return;
    }
    system->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (link_.system) link_.system->RemoveAgent(*this);
}

bool NavMeshAgent::SetDestination(glm::vec3 target) {
    // Stored before the crowd is asked, because NavigationSystem::Place replays target and
    // wantPath whenever the agent joins a crowd again, such as after a rebuild.
    link_.target = target;
    link_.wantPath = true;
    if (NavCrowd* crowd = Crowd()) {
        if (!crowd->SetDestination(link_.id, target)) {
            link_.wantPath = false;
            return false;
        }
        return true;
    }
    // Not on the mesh yet: walked to once placed.
    if (link_.system == nullptr) {
        link_.wantPath = false;
        return false;
    }
    return true;
}

glm::vec3 NavMeshAgent::destination() const {
    if (NavCrowd* crowd = Crowd()) return crowd->Destination(link_.id);
    return link_.target;
}

bool NavMeshAgent::Warp(glm::vec3 position) {
    // Cleared first, so that neither Place below nor a later rebuild sends the agent back to its
    // old destination.
    link_.wantPath = false;
    transform().SetPosition(position);
    link_.lastPosition = transform().position();
    if (link_.system == nullptr || link_.system->crowd() == nullptr) return false;
    if (NavCrowd* crowd = Crowd()) {
        if (!crowd->Warp(link_.id, position)) return false;
        // The crowd's own position replaces the requested one. Recording it in lastPosition keeps
        // the next Update from taking this write for a move by game code.
        transform().SetPosition(crowd->Position(link_.id));
        link_.lastPosition = transform().position();
        return true;
    }
    return link_.system->Place(*this, position);
}

void NavMeshAgent::ResetPath() {
    link_.wantPath = false;
    if (NavCrowd* crowd = Crowd()) crowd->ResetPath(link_.id);
}

bool NavMeshAgent::hasPath() const {
    NavCrowd* crowd = Crowd();
    return crowd != nullptr && crowd->HasPath(link_.id);
}

bool NavMeshAgent::pathPending() const {
    if (NavCrowd* crowd = Crowd()) return crowd->PathPending(link_.id);
    // An unplaced agent counts as pending for as long as its stored destination waits for a
    // placement.
    return link_.wantPath;
}

float NavMeshAgent::remainingDistance() const {
    if (NavCrowd* crowd = Crowd()) return crowd->RemainingDistance(link_.id);
    // Before placement there is no path to measure: at (0, 0, 0) with a target of (3, 0, 4) this
    // gives 5, whatever stands between.
    return link_.wantPath ? glm::distance(transform().position(), link_.target) : 0.0f;
}

glm::vec3 NavMeshAgent::steeringTarget() const {
    if (NavCrowd* crowd = Crowd()) return crowd->SteeringTarget(link_.id);
    return transform().position();
}

glm::vec3 NavMeshAgent::velocity() const {
    if (NavCrowd* crowd = Crowd()) return crowd->Velocity(link_.id);
    return glm::vec3(0.0f);
}

}  // namespace tb
