// The navigation service: marker bookkeeping, (re)builds, the agent update
// and the walkable-point queries.
#include "platform/nav/NavigationSystem.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tb {

namespace {

// A transform moved by game code by more than this is a placement.
constexpr float kMovedEpsilon = 1e-4f;

NavAgentParams ParamsOf(const NavMeshAgent& a) {
    NavAgentParams p;
    p.radius = a.radius;
    p.height = a.height;
    p.speed = a.speed;
    p.acceleration = a.acceleration;
    p.angularSpeed = a.angularSpeed;
    p.stoppingDistance = a.stoppingDistance;
    p.avoidOthers = a.avoidOthers;
    return p;
}

}  // namespace

NavigationSystem::NavigationSystem(Engine& engine, const NavigationSettings& settings)
    : engine_(engine), settings_(settings), mesh_(std::make_unique<NavMesh>()) {
    engine_.SetService<NavigationSystem>(this);
    // The hook captures this, so the destructor has to remove it before the object goes away.
    hook_ = engine_.AddHook(FramePhase::Input, [this] { Update(engine_.time().deltaTime()); }, FrameSection::Navigation);
}

NavigationSystem::~NavigationSystem() {
    engine_.RemoveHook(hook_);
    // Another instance may have registered itself since; its entry is left alone.
    if (engine_.GetService<NavigationSystem>() == this) engine_.SetService<NavigationSystem>(nullptr);
    // Components that outlive the service stop using it.
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.Get()) a->link_ = NavMeshAgent::Link();
    for (auto& e : markers_)
        if (NavMarker* m = e.marker.Get()) m->link_ = NavMarker::Link();
    crowd_.reset();  // before the mesh it walks on
}

NavigationSystem* NavigationSystem::Of(const Engine& engine) { return engine.GetService<NavigationSystem>(); }

bool NavigationSystem::isBuilt() const { return mesh_->IsBuilt(); }

// Rebuilds at once, whatever the dirty flag, the settle time or autoRebuild say.
bool NavigationSystem::Build() {
    Rebuild();
    return isBuilt();
}

bool NavigationSystem::SamplePosition(glm::vec3 point, float radius, glm::vec3& out) const {
    if (!mesh_->IsBuilt()) return false;
    return mesh_->FindNearestWalkable(point, radius, out);
}

glm::vec3 NavigationSystem::RandomPointNear(glm::vec3 center, float radius, Random& random) const {
    // The probe is offset first and then snapped by up to radius again, so a hit can lie up to
    // twice radius from center: with a radius of 5, as far as 10.
    const glm::vec3 probe = center + random.InsideUnitSphere() * radius;
    glm::vec3 hit;
    if (SamplePosition(probe, radius, hit)) return hit;
    return glm::vec3(0.0f);
}

bool NavigationSystem::CalculatePath(glm::vec3 start, glm::vec3 end, NavPath& out) const {
    if (!mesh_->IsBuilt()) return false;
    return mesh_->FindPath(start, end, out);
}

// --- markers -----------------------------------------------------------------

void NavigationSystem::AddMarker(NavMarker& marker) {
    marker.link_.system = this;
    markers_.push_back(MarkerEntry{Handle<NavMarker>(&marker), marker.WorldBox()});
    MarkChanged(false);
}

void NavigationSystem::RemoveMarker(NavMarker& marker) {
    // A marker being deleted no longer resolves through its handle.
    markers_.erase(std::remove_if(markers_.begin(), markers_.end(),
                                  [&](const MarkerEntry& e) {
                                      NavMarker* m = e.marker.Get();
                                      return m == nullptr || m == &marker;
                                  }),
                   markers_.end());
    marker.link_.system = nullptr;
    MarkChanged(false);
}

// Two kinds of change: a moved marker restarts the settle wait, while an added or removed one sets
// switched_, which lets the next automatic Update rebuild without waiting.
void NavigationSystem::MarkChanged(bool moved) {
    dirty_ = true;
    if (moved) {
        // Each further move pushes the rebuild back. With settleSeconds at 0.5 and moves at 10.0
        // and 10.3, it comes at about 10.8, not 10.5.
        movedAt_ = engine_.time().time();
    } else {
        switched_ = true;
    }
}

// Looks in two steps: the transform version, center and size are compared first, and the world box
// is computed only when one of them differs. The loop does not stop at the first moved marker,
// since each entry's snapshot must be brought up to date.
bool NavigationSystem::MarkersMoved() {
    bool moved = false;
    for (auto& e : markers_) {
        NavMarker* m = e.marker.Get();
        if (m == nullptr) continue;
        const glm::vec3 size = m->LocalSize();
        if (e.looked && m->transform().worldVersion() == e.version && m->center == e.center && size == e.size)
            continue;
        const NavMarkerBox box = m->WorldBox();
        e.looked = true;
        e.version = m->transform().worldVersion();  // read after the box, which brings it up to date
        e.center = m->center;
        e.size = size;
        // A new version alone is not a move: a transform written with the same values leaves the
        // box equal and causes no rebuild.
        if (!(box == e.seen)) {
            e.seen = box;
            moved = true;
        }
    }
    return moved;
}

void NavigationSystem::Rebuild() {
    // The crowd walks on the mesh: it goes first and is made anew.
    crowd_.reset();
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.Get()) {
            // Ids belong to the crowd just destroyed. wantPath and target stay, so that Place can
            // resume the walk on the new mesh.
            a->link_.id = kNoNavAgent;
            // The new mesh may cover a spot where the old one did not, so a failed agent gets
            // another try.
            a->link_.placeFailed = false;
        }

    NavGeometry geometry;
    for (auto& e : markers_) {
        NavMarker* m = e.marker.Get();
        if (m == nullptr || !m->isActiveAndEnabled()) continue;
        m->AddTo(geometry);
        // Records the box that went into this build, so MarkersMoved does not report the same move
        // again and trigger a second rebuild.
        e.seen = m->WorldBox();
    }
    // Built aside and swapped in even when the geometry is empty, so that removing the last marker
    // also drops the old mesh.
    auto mesh = std::make_unique<NavMesh>();
    if (!geometry.Empty()) mesh->Build(geometry, settings_.build);
    mesh_ = std::move(mesh);
    // Cleared even if the build failed; otherwise Update, which does not wait while no mesh is
    // built, would rebuild every frame until a marker changed.
    dirty_ = false;
    switched_ = false;
    ++buildCount_;
    Log::Debug("navmesh built: {} polygons from {} markers", mesh_->PolygonCount(), markers_.size());
    if (!mesh_->IsBuilt()) return;

    crowd_ = std::make_unique<NavCrowd>(*mesh_, settings_.maxAgents, settings_.maxAgentRadius);
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.Get(); a != nullptr && a->isActiveAndEnabled()) Place(*a, a->transform().position());
}

// --- agents ------------------------------------------------------------------

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    agent.link_.system = this;
    agent.link_.placeFailed = false;
    agents_.emplace_back(&agent);
    // Without a crowd the agent just stays listed, and the next successful Rebuild places it.
    if (crowd_) Place(agent, agent.transform().position());
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    NavMeshAgent::Link& link = agent.link_;
    if (link.id != kNoNavAgent && crowd_) crowd_->RemoveAgent(link.id);
    link.id = kNoNavAgent;
    link.wantPath = false;
    link.system = nullptr;
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(),
                                 [&](const Handle<NavMeshAgent>& h) {
                                     NavMeshAgent* a = h.Get();
                                     return a == nullptr || a == &agent;
                                 }),
                  agents_.end());
}

// Joins the agent to the crowd and sets its link to match. On failure the id stays kNoNavAgent and
// failedAt remembers the spot, so callers must check the id before using the crowd.
bool NavigationSystem::Place(NavMeshAgent& agent, glm::vec3 position) {
    NavMeshAgent::Link& link = agent.link_;
    if (!crowd_) return false;
    // Ask first, so an agent waiting off the mesh does not fill the log.
    const glm::vec3& e = settings_.build.queryHalfExtents;
    glm::vec3 onMesh;
    // The smallest half extent is the radius of the largest sphere that fits inside the query box,
    // so a hit here also lies within that box. The default (2, 4, 2) gives 2.
    if (!mesh_->FindNearestWalkable(position, std::min({e.x, e.y, e.z}), onMesh)) {
        link.placeFailed = true;
        link.failedAt = position;
        return false;
    }
    const NavAgentParams params = ParamsOf(agent);
    const NavAgentId id = crowd_->AddAgent(position, params);
    if (id == kNoNavAgent) {
        link.placeFailed = true;
        link.failedAt = position;
        return false;
    }
    link.id = id;
    link.placeFailed = false;
    link.pushed = params;
    link.pushedStopped = agent.isStopped;
    crowd_->SetStopped(id, agent.isStopped);
    crowd_->SetForward(id, agent.transform().forward());
    // Takes up a destination set before placement or kept across a rebuild or rejoin. If the crowd
    // refuses it, the wish is dropped and not retried.
    if (link.wantPath && !crowd_->SetDestination(id, link.target)) link.wantPath = false;
    Transform& t = agent.transform();
    t.SetPosition(crowd_->Position(id));
    // Read back from the transform, not from the crowd, so that Update compares like with like and
    // sees no move where there was none.
    link.lastPosition = t.position();
    link.lastRotation = t.rotation();
    return true;
}

// Sends only the settings that differ from link.pushed. May leave the agent unplaced, with id
// kNoNavAgent, when it has to rejoin and Place fails.
void NavigationSystem::PushSettings(NavMeshAgent& agent) {
    NavMeshAgent::Link& link = agent.link_;
    NavAgentParams& p = link.pushed;
    if (agent.radius != p.radius || agent.height != p.height || agent.avoidOthers != p.avoidOthers) {
        // The crowd takes these only when an agent joins: join again where it stands.
        crowd_->RemoveAgent(link.id);
        link.id = kNoNavAgent;
        Place(agent, agent.transform().position());
        return;
    }
    const NavAgentId id = link.id;
    // p refers to link.pushed, so the assignment inside the argument also records the new value,
    // here and in the calls below.
    if (agent.speed != p.speed) crowd_->SetSpeed(id, p.speed = agent.speed);
    if (agent.acceleration != p.acceleration) crowd_->SetAcceleration(id, p.acceleration = agent.acceleration);
    if (agent.angularSpeed != p.angularSpeed) crowd_->SetAngularSpeed(id, p.angularSpeed = agent.angularSpeed);
    if (agent.stoppingDistance != p.stoppingDistance)
        crowd_->SetStoppingDistance(id, p.stoppingDistance = agent.stoppingDistance);
    if (agent.isStopped != link.pushedStopped) crowd_->SetStopped(id, link.pushedStopped = agent.isStopped);
}

void NavigationSystem::WriteTransform(NavMeshAgent& agent) {
    NavMeshAgent::Link& link = agent.link_;
    Transform& t = agent.transform();
    t.SetPosition(crowd_->Position(link.id));
    if (agent.updateRotation) {
        const glm::vec3 f = crowd_->Forward(link.id);
        // A zero forward vector cannot be normalized, so the rotation is left as it is. The limit
        // is on the squared length, which means a length of 1e-6.
        if (glm::dot(f, f) > 1e-12f) t.SetRotation(glm::quatLookAtLH(glm::normalize(f), glm::vec3(0, 1, 0)));
    }
    link.lastPosition = t.position();
    link.lastRotation = t.rotation();
}

// The order matters: rebuild first, then take in what game code changed, then step the crowd, then
// write the results back. Writing earlier would overwrite moves made by game code before they were
// seen.
void NavigationSystem::Update(float dt) {
    if (settings_.autoRebuild) {
        if (MarkersMoved()) MarkChanged(true);
        // The small slack keeps floating-point rounding from delaying the rebuild by a frame when
        // the wait is exactly over.
        const bool settled = engine_.time().time() - movedAt_ + 1e-9 >= settings_.settleSeconds;
        // While no mesh exists there is nothing to keep using, so a moving marker does not hold
        // the build back.
        if (dirty_ && (switched_ || !isBuilt() || settled)) Rebuild();
    }
    if (!crowd_) return;

    std::vector<NavMeshAgent*> live;
    live.reserve(agents_.size());
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.Get(); a != nullptr && a->isActiveAndEnabled()) live.push_back(a);

    for (NavMeshAgent* a : live) {
        NavMeshAgent::Link& link = a->link_;
        Transform& t = a->transform();
        if (link.id == kNoNavAgent) {
            const glm::vec3 p = t.position();
            // An agent that failed to be placed is retried only after moving more than
            // kMovedEpsilon from failedAt, which spares a mesh query per frame for one standing
            // still off the mesh.
            if (!link.placeFailed || glm::distance(p, link.failedAt) > kMovedEpsilon) Place(*a, p);
            continue;
        }
        // Moved by game code: placed there, still heading where it was going.
        if (glm::distance(t.position(), link.lastPosition) > kMovedEpsilon) {
            crowd_->Warp(link.id, t.position());
            // The destination is set again from the new place; if that is refused, the agent stops
            // wanting it.
            if (link.wantPath && !crowd_->SetDestination(link.id, link.target)) link.wantPath = false;
        }
        // A rotation differing from the last one written came from game code. It is handed to the
        // crowd before the step, so that WriteTransform turns on from it instead of undoing it.
        if (a->updateRotation && t.rotation() != link.lastRotation) crowd_->SetForward(link.id, t.forward());
        PushSettings(*a);
        if (link.id == kNoNavAgent) continue;
    }

    crowd_->Update(dt);

    for (NavMeshAgent* a : live) {
        NavMeshAgent::Link& link = a->link_;
        if (link.id == kNoNavAgent || !crowd_->Contains(link.id)) continue;
        WriteTransform(*a);
        // Neither a path nor a pending request means the walk is over. Without clearing the wish,
        // the next rebuild would send the agent to its old target again.
        if (link.wantPath && !crowd_->HasPath(link.id) && !crowd_->PathPending(link.id)) link.wantPath = false;
    }
}

}  // namespace tb
