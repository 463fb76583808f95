// Agents on DetourCrowd, with arrival, stopping, warping and facing added
// on top; see NavCrowd.h for the agent life cycle.
#include "platform/nav/NavCrowd.h"

#include "platform/base/Log.h"
#include "platform/nav/NavMeshImpl.h"

#include <DetourCrowd.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace tb {

using nav_detail::Ptr;
using nav_detail::Vec;

namespace {

// Lower bound of the arrival radius, in world units, so an agent with a stopping distance of 0
// still has a goal it can reach.
constexpr float kArriveDistance = 0.05f;
// Corner capacity of the stack arrays in PathRemaining.
constexpr int kMaxStraight = 256;

// A crowd from dtAllocCrowd has to go back through dtFreeCrowd, not through delete.
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// The wrapper's side of an agent; position, velocity and corridor live in the DetourCrowd slot
// given by index. Warp may change the slot while the id stays the same, so the slot number must
// not leave this file.
struct AgentState {
    int index = -1;  // DetourCrowd slot
    NavAgentParams params;
    // Kept apart from params.speed, so a halt does not lose the speed to resume with.
    bool stopped = false;
    bool hasDestination = false;  // a move request is live (pending or walking)
    // Survives arrival and ResetPath, which clear hasDestination and remaining but leave this
    // point readable.
    glm::vec3 destination{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float remaining = 0.0f;  // along the path, refreshed by Update
};

bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Rotates about the y axis by at most maxRadians; both vectors must be unit length and flat. With
// forward (0,0,1), wanted (1,0,0) and a limit of 30 degrees, the sign is +1 and the result is
// (0.5, 0, 0.866). For exactly opposite vectors the cross product is zero, so the turn takes the
// positive direction instead of stalling.
glm::vec3 TurnTowards(glm::vec3 forward, glm::vec3 wanted, float maxRadians) {
    // Rounding can put the dot product of two unit vectors just outside -1..1, where acos returns
    // NaN.
    const float cosine = std::clamp(glm::dot(forward, wanted), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    if (angle <= maxRadians) return wanted;
    const float sign = (forward.z * wanted.x - forward.x * wanted.z) >= 0.0f ? 1.0f : -1.0f;  // cross(f, w).y
    const float c = std::cos(sign * maxRadians);
    const float s = std::sin(sign * maxRadians);
    // Normalising each time keeps rounding errors from building up in the stored facing over many
    // frames.
    return glm::normalize(glm::vec3(forward.x * c + forward.z * s, 0.0f, -forward.x * s + forward.z * c));
}

}  // namespace

struct NavCrowd::Impl {
    // This pointer, query and filter are borrowed from the NavMesh, which is why it has to outlive
    // the crowd.
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    const dtQueryFilter* filter = nullptr;
    glm::vec3 extents{2.0f};
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    std::map<NavAgentId, AgentState> agents;  // ordered: deterministic walks
    // Starts at 1 because 0 is kNoNavAgent.
    NavAgentId nextId = 1;

    // Common lookup behind the per-agent calls; `what` names the caller in the warning. The
    // pointer stays valid while other agents are added or removed, but not after its own entry is
    // erased.
    AgentState* Find(NavAgentId id, const char* what) {
        auto it = agents.find(id);
        if (it == agents.end()) {
            Log::Warn("NavCrowd::{}: unknown agent {}", what, id);
            return nullptr;
        }
        return &it->second;
    }

    // Snaps p to the mesh within the query extents. Returns 0 and leaves onMesh untouched when
    // nothing is in range, so callers must test the reference before using the point.
    dtPolyRef Nearest(const glm::vec3& p, glm::vec3& onMesh) const {
        dtPolyRef ref = 0;
        float nearest[3] = {0, 0, 0};
        const dtStatus status = query->findNearestPoly(Ptr(p), Ptr(extents), filter, &ref, nearest);
        if (dtStatusFailed(status) || ref == 0) return 0;
        onMesh = Vec(nearest);
        return ref;
    }

    // Single place where our parameters become Detour's; clamping here lets the setters store raw
    // values. The ranges grow with the radius: 0.4 gives a collision range of 4.8 and a path
    // optimisation range of 12.
    static dtCrowdAgentParams ToDetour(const AgentState& a) {
        dtCrowdAgentParams p{};
        p.radius = std::max(a.params.radius, 0.01f);
        p.height = std::max(a.params.height, 0.01f);
        p.maxAcceleration = std::max(a.params.acceleration, 0.0f);
        // A stopped agent is one with a top speed of 0, so its corridor and target stay in place
        // for the resume.
        p.maxSpeed = a.stopped ? 0.0f : std::max(a.params.speed, 0.0f);
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (a.params.avoidOthers) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 0;
        // Selects filter 0, the one the constructor sets up.
        p.queryFilterType = 0;
        return p;
    }

    // Must follow each change of speed, acceleration or stopped, since DetourCrowd works from its
    // own copy of the parameters.
    void Apply(const AgentState& a) {
        const dtCrowdAgentParams p = ToDetour(a);
        crowd->updateAgentParameters(a.index, &p);
    }

    // Clears the actual, desired and adjusted velocities together. Without this the agent would
    // brake at its acceleration: 3.5 units per second at 8 takes about 0.44 s.
    static void Halt(dtCrowdAgent& ag) {
        for (float* v : {ag.vel, ag.dvel, ag.nvel}) v[0] = v[1] = v[2] = 0.0f;
    }

    // Distance along the agent's corridor from where it stands to its end.
    float PathRemaining(const dtCrowdAgent& ag) const {
        // The corridor's own end, which for a partial path is where the walk really finishes
        // rather than the requested destination.
        const float* target = ag.corridor.getTarget();
        float points[kMaxStraight * 3];
        unsigned char flags[kMaxStraight];
        dtPolyRef refs[kMaxStraight];
        int n = 0;
        const dtStatus status = query->findStraightPath(ag.npos, target, ag.corridor.getPath(),
                                                        ag.corridor.getPathCount(), points, flags, refs, &n,
                                                        kMaxStraight, 0);
        // Without a corner list the straight line is the best estimate left; it can be shorter
        // than the walk.
        if (dtStatusFailed(status) || n == 0) return glm::distance(Vec(ag.npos), Vec(target));
        float length = 0.0f;
        glm::vec3 previous = Vec(ag.npos);
        for (int i = 0; i < n; ++i) {
            const glm::vec3 p = Vec(&points[i * 3]);
            // Summing corner to corner follows bends: from (0,0,0) by (3,0,0) to (3,0,4) gives 7,
            // where the straight line gives 5.
            length += glm::distance(previous, p);
            previous = p;
        }
        return length;
    }
};

// On failure the crowd pointer stays null and AddAgent refuses. The agent map then remains empty,
// so methods that find an agent first can use the crowd without a null check.
NavCrowd::NavCrowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius) : impl_(std::make_unique<Impl>()) {
    const NavMesh::Impl& m = *mesh.impl_;
    if (!m.mesh || !m.query) {
        Log::Warn("NavCrowd: the navigation mesh is not built; agents cannot be added");
        return;
    }
    impl_->nav = m.mesh.get();
    impl_->query = m.query.get();
    impl_->filter = &m.filter;
    impl_->extents = m.settings.queryHalfExtents;
    impl_->crowd.reset(dtAllocCrowd());
    if (!impl_->crowd || !impl_->crowd->init(std::max(maxAgents, 1), std::max(maxAgentRadius, 0.01f), impl_->nav)) {
        Log::Error("NavCrowd: cannot initialise the crowd");
        impl_->crowd.reset();
        return;
    }
    // The crowd plans with its own filter, so it has to accept the flag that NavMesh::Build puts
    // on the polygons.
    dtQueryFilter* filter = impl_->crowd->getEditableFilter(0);
    filter->setIncludeFlags(nav_detail::kWalkFlag);
    filter->setExcludeFlags(0);
}

NavCrowd::~NavCrowd() = default;

// Snaps the position first, then takes a slot; an id is used up only once both have succeeded.
NavAgentId NavCrowd::AddAgent(glm::vec3 position, const NavAgentParams& params) {
    if (!impl_->crowd) {
        Log::Warn("NavCrowd::AddAgent: no navigation mesh");
        return kNoNavAgent;
    }
    glm::vec3 onMesh;
    if (impl_->Nearest(position, onMesh) == 0) {
        Log::Warn("NavCrowd::AddAgent: no walkable point near ({}, {}, {})", position.x, position.y, position.z);
        return kNoNavAgent;
    }
    AgentState a;
    a.params = params;
    const dtCrowdAgentParams p = Impl::ToDetour(a);
    a.index = impl_->crowd->addAgent(Ptr(onMesh), &p);
    if (a.index < 0) {
        Log::Warn("NavCrowd::AddAgent: the crowd is full ({} agents)", impl_->crowd->getAgentCount());
        return kNoNavAgent;
    }
    const NavAgentId id = impl_->nextId++;
    impl_->agents.emplace(id, a);
    return id;
}

// Unlike the other calls, an unknown id is answered with false and no warning.
bool NavCrowd::RemoveAgent(NavAgentId id) {
    auto it = impl_->agents.find(id);
    if (it == impl_->agents.end()) return false;
    impl_->crowd->removeAgent(it->second.index);
    impl_->agents.erase(it);
    return true;
}

bool NavCrowd::Contains(NavAgentId id) const { return impl_->agents.count(id) != 0; }

std::size_t NavCrowd::Count() const { return impl_->agents.size(); }

// Replaces a walk in progress. The request is only queued here and planned by later Update calls;
// on a false return the earlier destination remains in force.
bool NavCrowd::SetDestination(NavAgentId id, glm::vec3 target) {
    AgentState* a = impl_->Find(id, "SetDestination");
    if (a == nullptr) return false;
    glm::vec3 onMesh;
    const dtPolyRef ref = impl_->Nearest(target, onMesh);
    if (ref == 0 || !impl_->crowd->requestMoveTarget(a->index, ref, Ptr(onMesh))) return false;
    a->hasDestination = true;
    a->destination = onMesh;
    return true;
}

// Drops the target without calling Halt, so the velocity is not zeroed here as it is on arrival.
void NavCrowd::ResetPath(NavAgentId id) {
    AgentState* a = impl_->Find(id, "ResetPath");
    if (a == nullptr) return;
    impl_->crowd->resetMoveTarget(a->index);
    a->hasDestination = false;
    a->remaining = 0.0f;
}

bool NavCrowd::Warp(NavAgentId id, glm::vec3 position) {
    AgentState* a = impl_->Find(id, "Warp");
    if (a == nullptr) return false;
    glm::vec3 onMesh;
    // Checked before the old slot is released, so a point off the mesh leaves the agent where it
    // was.
    if (impl_->Nearest(position, onMesh) == 0) return false;
    // DetourCrowd has no placement call: a fresh slot at the new point.
    impl_->crowd->removeAgent(a->index);
    // Built from the kept state, so a stopped agent stays stopped after the move; its facing and
    // id carry over too.
    const dtCrowdAgentParams p = Impl::ToDetour(*a);
    a->index = impl_->crowd->addAgent(Ptr(onMesh), &p);
    a->hasDestination = false;
    a->remaining = 0.0f;
    if (a->index < 0) {
        Log::Error("NavCrowd::Warp: could not re-place agent {}", id);
        // The agent has no slot any more, so its entry goes as well; `a` dangles from here on.
        impl_->agents.erase(id);
        return false;
    }
    return true;
}

// Steps the crowd first, then derives facing, remaining distance and arrival from the new state.
// The negated test also turns away a NaN time step.
void NavCrowd::Update(float dt) {
    if (!impl_->crowd || !(dt > 0.0f)) return;
    impl_->crowd->update(dt, nullptr);
    for (auto& [id, a] : impl_->agents) {
        dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.index);
        if (ag == nullptr || !ag->active) continue;
        // Facing ignores climbing, so vertical speed is left out. The threshold below avoids
        // dividing by a near-zero length and keeps the last facing at rest.
        const glm::vec3 flat(ag->vel[0], 0.0f, ag->vel[2]);
        const float speed = glm::length(flat);
        if (speed > 1e-3f) {
            // At 120 degrees per second and 1/60 s the limit is 2 degrees a frame. This runs
            // before the destination test, so agents pushed aside without a goal turn as well.
            a.forward = TurnTowards(a.forward, flat / speed, glm::radians(std::max(a.params.angularSpeed, 0.0f)) * dt);
        }
        if (!a.hasDestination) continue;
        // Planning failed or the target is gone: end the request here, otherwise hasDestination
        // would stay set for good.
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
            a.hasDestination = false;
            a.remaining = 0.0f;
            continue;
        }
        // Still planning, so there is no corridor to measure yet.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        a.remaining = impl_->PathRemaining(*ag);
        // Within one frame of travel counts as there, so a fast agent cannot
        // step over the goal and circle it.
        const float arrive = std::max({a.params.stoppingDistance, kArriveDistance, glm::length(Vec(ag->vel)) * dt});
        if (a.remaining <= arrive) {
            impl_->crowd->resetMoveTarget(a.index);
            Impl::Halt(*ag);
            a.hasDestination = false;
            a.remaining = 0.0f;
        }
    }
}

// unique_ptr does not pass constness on to Impl, which lets const getters use the non-const Find.
// Unknown ids read as the origin.
glm::vec3 NavCrowd::Position(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "Position");
    return a != nullptr ? Vec(impl_->crowd->getAgent(a->index)->npos) : glm::vec3(0.0f);
}

glm::vec3 NavCrowd::Velocity(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "Velocity");
    return a != nullptr ? Vec(impl_->crowd->getAgent(a->index)->vel) : glm::vec3(0.0f);
}

glm::vec3 NavCrowd::Forward(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "Forward");
    return a != nullptr ? a->forward : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Flattens and normalises, as TurnTowards expects. Inputs shorter than about 1e-6 on the ground
// plane are ignored, having no direction; a moving agent turns back towards its velocity in the
// next Update.
void NavCrowd::SetForward(NavAgentId id, glm::vec3 forward) {
    AgentState* a = impl_->Find(id, "SetForward");
    const glm::vec3 flat(forward.x, 0.0f, forward.z);
    if (a != nullptr && glm::dot(flat, flat) > 1e-12f) a->forward = glm::normalize(flat);
}

glm::vec3 NavCrowd::Destination(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "Destination");
    return a != nullptr ? a->destination : glm::vec3(0.0f);
}

// The first entry of cornerVerts is the nearest corner ahead.
glm::vec3 NavCrowd::SteeringTarget(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "SteeringTarget");
    if (a == nullptr) return glm::vec3(0.0f);
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a->index);
    if (a->hasDestination && ag->ncorners > 0) return Vec(ag->cornerVerts);
    return Vec(ag->npos);
}

bool NavCrowd::HasPath(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "HasPath");
    return a != nullptr && a->hasDestination &&
           impl_->crowd->getAgent(a->index)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::PathPending(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "PathPending");
    return a != nullptr && a->hasDestination && Pending(impl_->crowd->getAgent(a->index)->targetState);
}

// The target state leaves pending inside Update, which refreshes `remaining` in the same call, so
// the stored value is current once it is returned here.
float NavCrowd::RemainingDistance(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "RemainingDistance");
    if (a == nullptr || !a->hasDestination) return 0.0f;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a->index);
    if (Pending(ag->targetState)) return glm::distance(Vec(ag->npos), a->destination);
    return a->remaining;
}

float NavCrowd::Speed(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "Speed");
    return a != nullptr ? a->params.speed : 0.0f;
}

// Stores the value as given and clamps it on the way to Detour: -1 reads back as -1 but moves the
// agent at 0. While stopped, the new speed waits for the resume.
void NavCrowd::SetSpeed(NavAgentId id, float speed) {
    if (AgentState* a = impl_->Find(id, "SetSpeed")) {
        a->params.speed = speed;
        impl_->Apply(*a);
    }
}

float NavCrowd::Acceleration(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "Acceleration");
    return a != nullptr ? a->params.acceleration : 0.0f;
}

void NavCrowd::SetAcceleration(NavAgentId id, float acceleration) {
    if (AgentState* a = impl_->Find(id, "SetAcceleration")) {
        a->params.acceleration = acceleration;
        impl_->Apply(*a);
    }
}

float NavCrowd::StoppingDistance(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "StoppingDistance");
    return a != nullptr ? a->params.stoppingDistance : 0.0f;
}

// No Apply needed: Update alone reads this value, as it does the angular speed.
void NavCrowd::SetStoppingDistance(NavAgentId id, float distance) {
    if (AgentState* a = impl_->Find(id, "SetStoppingDistance")) a->params.stoppingDistance = std::max(distance, 0.0f);
}

float NavCrowd::AngularSpeed(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "AngularSpeed");
    return a != nullptr ? a->params.angularSpeed : 0.0f;
}

void NavCrowd::SetAngularSpeed(NavAgentId id, float degreesPerSecond) {
    if (AgentState* a = impl_->Find(id, "SetAngularSpeed")) a->params.angularSpeed = degreesPerSecond;
}

bool NavCrowd::IsStopped(NavAgentId id) const {
    AgentState* a = impl_->Find(id, "IsStopped");
    return a != nullptr && a->stopped;
}

// The flag must be set before Apply, because ToDetour derives the top speed from it. Resuming
// restores that speed and the agent accelerates from rest along the kept path.
void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
    AgentState* a = impl_->Find(id, "SetStopped");
    if (a == nullptr || a->stopped == stopped) return;
    a->stopped = stopped;
    impl_->Apply(*a);
    if (stopped) Impl::Halt(*impl_->crowd->getEditableAgent(a->index));
}

}  // namespace tb
