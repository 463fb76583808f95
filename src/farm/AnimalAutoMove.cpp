/*
 * Makes an animal wander at random within a fenced area of the navigation mesh. The Wander routine
 * picks a destination, waits a random time and repeats, while Update feeds the animator and
 * adjusts the agent's acceleration to the turn ahead. ChangeStatusIdle and ChangeStatusMove switch
 * the flag that the routine checks before each new destination.
 */
#include "farm/AnimalAutoMove.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/base/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"

void AnimalAutoMove::OnCloned(const tb::CloneMap& map) {
    map.Remap(agent);
    map.Remap(fxSleep);
    map.Remap(anim);
    map.Remap(area);
    // A copy has to run its own Start. With the flag still set, OnEnable and Start could each
    // begin a wander loop.
    started_ = false;
}

void AnimalAutoMove::Start() {
    if (!agent) agent = gameObject().GetComponent<tb::NavMeshAgent>();
    if (!anim) anim = gameObject().GetComponent<tb::Animator>();
    started_ = true;
    StartCoroutine(Wander());
}

void AnimalAutoMove::OnEnable() {
    // Routines stop with the object; the wander loop starts again when it comes back.
    if (started_) StartCoroutine(Wander());
}

tb::Routine AnimalAutoMove::Wander() {
    for (;;) {
        if (!isPauseMove)
            if (tb::NavMeshAgent* a = agent.Get()) a->SetDestination(RandomNavmeshLocation(_radius));
        // The wait also runs while paused, so the endless loop always yields.
        co_await tb::WaitSeconds(double(engine().random().Range(kMinWait, kMaxWait)));
    }
}

glm::vec3 AnimalAutoMove::ClampToArea(glm::vec3 world) const {
    const tb::GameObject* box = area.Get();
    if (!box) return world;
    // Clamping in the box's local space lets the fence be rotated or scaled. areaHalf.y bounds
    // local z, and the height is left alone.
    glm::vec3 local = box->transform().InverseTransformPoint(world);
    local.x = std::clamp(local.x, -areaHalf.x, areaHalf.x);
    local.z = std::clamp(local.z, -areaHalf.y, areaHalf.y);
    return box->transform().TransformPoint(local);
}

bool AnimalAutoMove::InArea(glm::vec3 world) const {
    const tb::GameObject* box = area.Get();
    if (!box) return true;
    const glm::vec3 local = box->transform().InverseTransformPoint(world);
    // Tolerates small rounding and sampling differences for points right on the fence.
    constexpr float kSlack = 0.05f;
    return std::fabs(local.x) <= areaHalf.x + kSlack && std::fabs(local.z) <= areaHalf.y + kSlack;
}

glm::vec3 AnimalAutoMove::RandomNavmeshLocation(float radius) {
    const glm::vec3 here = transform().position();
    const tb::NavigationSystem* nav = tb::NavigationSystem::Of(engine());
    if (!nav) return here;
    // The wish is clamped first, but sampling may still move it by up to radius, hence the second
    // check against the area.
    const glm::vec3 wish = ClampToArea(here + engine().random().InsideUnitSphere() * radius);
    glm::vec3 found;
    // Nothing walkable near, or only ground outside the fence: stay put
    // rather than set off for some far point of the farm.
    if (!nav->SamplePosition(wish, radius, found) || !InArea(found)) return here;
    return found;
}

void AnimalAutoMove::Update() {
    tb::NavMeshAgent* a = agent.Get();
    if (!a) return;
    if (tb::Animator* animator = anim.Get()) animator->SetFloat("velocity", glm::length(a->velocity()));
    // Without a path, or close to its end, the last acceleration is kept.
    if (!a->hasPath() || a->remainingDistance() < kSteerDistance) return;
    const glm::vec3 facing = transform().forward();
    const glm::vec3 ahead = a->steeringTarget() - transform().position();
    const float lengths = glm::dot(facing, facing) * glm::dot(ahead, ahead);
    float angle = 0.0f;
    // A zero-length vector has no direction and would divide by zero, so the angle stays 0.
    if (lengths >= 1e-15f) {
        // Rounding can push the cosine just past 1, where acos gives NaN.
        const float cosine = std::clamp(glm::dot(facing, ahead) / std::sqrt(lengths), -1.0f, 1.0f);
        angle = glm::degrees(std::acos(cosine));
    }
    // A 90 degree turn at speed 2 gives an acceleration of 180; facing straight ahead gives 0.
    a->acceleration = angle * a->speed;
}

// Only new destinations are held back: the wander loop keeps running, and a path already set is
// not cancelled here.
void AnimalAutoMove::ChangeStatusIdle() {
    isPauseMove = true;
    if (tb::GameObject* fx = fxSleep.Get()) fx->SetActive(true);
    if (tb::Animator* animator = anim.Get()) animator->SetBool("sleep", true);
}

void AnimalAutoMove::ChangeStatusMove() {
    isPauseMove = false;
    if (tb::GameObject* fx = fxSleep.Get()) fx->SetActive(false);
    if (tb::Animator* animator = anim.Get()) animator->SetBool("sleep", false);
}
