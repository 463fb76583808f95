// The navigation service of one engine: builds the navmesh from the loaded
// scenes' markers (NavWalkable ground, NavObstacle boxes), owns the crowd of
// NavMeshAgents, and answers walkable-point queries.
//
// The program makes one after the Engine and destroys it before the Engine;
// it registers itself as the engine's NavigationSystem service.
//
// Building: Build() builds now from every enabled marker on an active object.
// With autoRebuild (the default) the service also builds by itself at the
// start of a frame: at the next frame when markers were switched on or off
// (a scene loaded or unloaded, a facility appeared), and once they have been
// still for settleSeconds when markers moved or changed size (so a marker
// that slides or scales in costs one rebuild, not one per frame). A rebuild
// re-places every agent at its position and re-plans the paths being walked.
// With no ground left (the scene unloaded) the mesh is empty and agents wait
// off it.
//
// Frame order: the agent update runs in the engine's input phase, at the
// start of each frame, before the fixed steps and Update: physics and game
// code see agents where they are this frame, and a destination set in Update
// is planned at the start of the next frame (pathPending until then).
#pragma once
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMarkers.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Object.h"

namespace tb {

class Engine;
class NavMeshAgent;
class Random;

struct NavigationSettings {
    NavBuildSettings build;
    int maxAgents = 128;
    float maxAgentRadius = 1.0f;
    bool autoRebuild = true;
    double settleSeconds = 0.25;
};

class NavigationSystem {
public:
    explicit NavigationSystem(Engine& engine, const NavigationSettings& settings = {});
    ~NavigationSystem();
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // The engine's navigation service, or null.
    static NavigationSystem* Of(const Engine& engine);

    // Builds the mesh now from the markers; true when something is walkable.
    bool Build();
    bool isBuilt() const;
    // Completed builds (including empty ones), for diagnostics.
    int buildCount() const { return buildCount_; }

    // Nearest walkable point within `radius` of `point`; false (out
    // unchanged) when there is none or no mesh.
    bool SamplePosition(glm::vec3 point, float radius, glm::vec3& out) const;
    // A uniformly random point of the ball of `radius` around `center`,
    // moved to the nearest walkable point within `radius`; the world origin
    // when there is none (the game's rule for wandering animals).
    glm::vec3 RandomPointNear(glm::vec3 center, float radius, Random& random) const;
    // Corner path between two points on the mesh; false off the mesh.
    bool CalculatePath(glm::vec3 start, glm::vec3 end, NavPath& out) const;

    const NavMesh& mesh() const { return *mesh_; }
    // The crowd while the mesh exists, else null.
    NavCrowd* crowd() const { return crowd_.get(); }
    const NavigationSettings& settings() const { return settings_; }

    // The frame's agent update (the input hook calls it): rebuild when due,
    // place waiting agents, take up settings and moved transforms, move the
    // crowd by dt, then move the transforms.
    void Update(float dt);

private:
    friend class NavMarker;
    friend class NavMeshAgent;

    struct MarkerEntry {
        Handle<NavMarker> marker;
        NavMarkerBox seen;  // the box when last looked at (moves are changes)
        // What the box was last worked out from: while the transform's
        // world version, the centre and the size are the same, so is the box.
        bool looked = false;
        uint32_t version = 0;
        glm::vec3 center{0.0f};
        glm::vec3 size{0.0f};
    };

    void AddMarker(NavMarker& marker);
    void RemoveMarker(NavMarker& marker);
    // A marker switched on or off (rebuild at the next frame) or moved
    // (rebuild once the moves have settled).
    void MarkChanged(bool moved);
    bool MarkersMoved();
    void Rebuild();

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    // Joins the crowd at `position`; true when placed.
    bool Place(NavMeshAgent& agent, glm::vec3 position);
    void PushSettings(NavMeshAgent& agent);
    void WriteTransform(NavMeshAgent& agent);

    Engine& engine_;
    NavigationSettings settings_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    int hook_ = 0;
    std::vector<MarkerEntry> markers_;
    std::vector<Handle<NavMeshAgent>> agents_;
    bool dirty_ = false;
    bool switched_ = false;  // a marker was switched on or off since the last build
    double movedAt_ = -1e9;  // game time of the last marker move seen
    int buildCount_ = 0;
};

}  // namespace tb
