// One animal of a pen: it wanders on the navmesh while the pen's animals
// eat, and dozes (the sleep effect over it) while they are hungry. Every
// 4 to 6 seconds it picks a walkable point within `_radius` of where it
// stands, kept inside its paddock, and walks there; the sharper the turn
// ahead, the harder it accelerates, so it swings round before it sets off.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"

namespace tb {
class Animator;
class NavMeshAgent;
}  // namespace tb

class AnimalAutoMove : public tb::Component {
    TB_COMPONENT(AnimalAutoMove)
public:
    static constexpr float kMinWait = 4.0f;
    static constexpr float kMaxWait = 6.0f;
    // Below this remaining distance the agent keeps its acceleration.
    static constexpr float kSteerDistance = 0.5f;

    float _radius = 2.0f;                 // how far from where it stands it looks for a target
    tb::Handle<tb::NavMeshAgent> agent;   // taken from the animal when it first runs
    bool isPauseMove = false;             // while set, no new target is picked
    tb::Handle<tb::GameObject> fxSleep;   // the sleep effect over the animal
    tb::Handle<tb::Animator> anim;        // walk and sleep poses
    // The paddock it stays in: a rectangle of half extents `areaHalf`
    // around `area`'s position, in `area`'s own axes.
    tb::Handle<tb::GameObject> area;
    glm::vec2 areaHalf{1.0f, 1.0f};

    void ChangeStatusIdle();
    void ChangeStatusMove();
    // A walkable point near `radius` of the animal, inside its paddock;
    // where it stands when nothing walkable is found.
    glm::vec3 RandomNavmeshLocation(float radius);
    // The point lies inside the paddock (on the ground plane).
    bool InArea(glm::vec3 world) const;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    tb::Routine Wander();
    // Puts a world point inside the paddock.
    glm::vec3 ClampToArea(glm::vec3 world) const;
    bool started_ = false;
};
