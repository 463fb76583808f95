// The creation functions of Tweens.h: each takes a fresh record from the
// manager of the target's engine and fills in what kind of tween it is.
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <optional>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPool.h"

namespace tb {

using tween_detail::Kind;
using tween_detail::Property;

// Reaches into the manager for its pool (declared a friend there).
struct TweenFactory {
    static std::shared_ptr<TweenPool>& Pool(TweenManager& m) { return m.pool_; }
};

namespace {

// A freshly acquired record, named by pool and id. Callers fill it in through node() and call
// handle() last, once the fields are set.
struct Made {
    std::shared_ptr<TweenPool> pool;
    uint32_t id;
    TweenPool::Node& node() const { return pool->At(id); }
    Tween handle() const { return pool->MakeHandle(pool, id); }
};

// The creation functions here get their record through this one. An empty result means the engine
// has no manager, and callers turn it into an empty Tween. `what` serves only the warning.
std::optional<Made> New(Engine& engine, Object* target, Kind kind, const char* what) {
    TweenManager* manager = TweenManager::Of(engine);
    if (!manager) {
        Log::Warn("{}: this game has no tween manager; the tween is skipped", what);
        return std::nullopt;
    }
    std::shared_ptr<TweenPool>& pool = TweenFactory::Pool(*manager);
    return Made{pool, pool->Acquire(kind, target)};
}

// A record on the transform's object, or nothing without a manager.
std::optional<Made> OnTransform(Transform& tf, Kind kind, Property property, float duration,
                                const char* what) {
    // The record's target is the GameObject, not the Transform. KillTweensOf(Transform&) relies on
    // this by forwarding to the same object, so the two have to change together.
    GameObject& object = tf.gameObject();
    auto made = New(object.engine(), &object, kind, what);
    if (made) {
        TweenPool::Node& n = made->node();
        n.property = property;
        // A negative duration becomes 0, so -2 is stored as 0. The order of the arguments also
        // turns NaN into 0, since std::max returns its first argument when the comparison is
        // false.
        n.duration = std::max(0.0f, duration);
    }
    return made;
}

// Shared by position, local position and scale tweens. `to` goes into goal unresolved, because
// SetRelative may still make it an offset before the start.
Tween Moving(Transform& tf, Property property, const glm::vec3& to, float duration, uint8_t axisMask,
             const char* what) {
    auto made = OnTransform(tf, Kind::Value, property, duration, what);
    if (!made) return Tween();
    made->node().goal = glm::vec4(to, 0.0f);
    made->node().axisMask = axisMask;
    return made->handle();
}

// goal has two readings, told apart by isEuler: degrees in x, y, z with w at 0, or a quaternion.
// Quaternion callers pass false for eulerPath too, having no angles to move one by one.
Tween Turning(Transform& tf, Property property, const glm::vec4& goal, bool isEuler, bool eulerPath,
              float duration, const char* what) {
    auto made = OnTransform(tf, Kind::Value, property, duration, what);
    if (!made) return Tween();
    TweenPool::Node& n = made->node();
    n.goal = goal;
    n.goalIsEuler = isEuler;
    n.eulerPath = eulerPath;
    return made->handle();
}

// Spelled out by component to fix the x, y, z, w order Node uses: the identity rotation becomes
// (0, 0, 0, 1), whereas the glm::quat constructor takes w first.
glm::vec4 QuatGoal(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

Tween Shaking(Transform& tf, Property property, float duration, const glm::vec3& strength, int vibrato,
              float randomness, bool fadeOut, const char* what) {
    auto made = OnTransform(tf, Kind::Shake, property, duration, what);
    if (!made) return Tween();
    TweenPool::Node& n = made->node();
    n.strength = strength;
    // Clamped as an int before the conversion, so -5 gives 0 changes of direction per second.
    n.vibrato = float(std::max(0, vibrato));
    n.randomness = randomness;
    n.fadeOut = fadeOut;
    // One number is drawn per shake at creation, so the order in which shakes are created decides
    // their seeds. An extra draw from the pool's generator shifts the seeds of later shakes.
    n.seed = made->pool->random.NextU64();
    return made->handle();
}

Tween Punching(Transform& tf, Property property, const glm::vec3& punch, float duration, int vibrato,
               float elasticity, const char* what) {
    auto made = OnTransform(tf, Kind::Punch, property, duration, what);
    if (!made) return Tween();
    TweenPool::Node& n = made->node();
    n.strength = punch;
    n.vibrato = float(std::max(0, vibrato));
    n.elasticity = elasticity;
    return made->handle();
}

}  // namespace

Tween TweenMove(Transform& target, const glm::vec3& to, float duration) {
    return Moving(target, Property::Position, to, duration, 7, "TweenMove");
}

Tween TweenMoveY(Transform& target, float y, float duration) {
    // Mask 2 is binary 010, the y bit alone. For y = 5 the goal is (0, 5, 0, 0), and the zeros for
    // x and z are fillers, not positions to move to.
    return Moving(target, Property::Position, glm::vec3(0.0f, y, 0.0f), duration, 2, "TweenMoveY");
}

Tween TweenLocalMove(Transform& target, const glm::vec3& to, float duration) {
    return Moving(target, Property::LocalPosition, to, duration, 7, "TweenLocalMove");
}

Tween TweenLocalMoveY(Transform& target, float y, float duration) {
    return Moving(target, Property::LocalPosition, glm::vec3(0.0f, y, 0.0f), duration, 2, "TweenLocalMoveY");
}

Tween TweenRotate(Transform& target, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
    return Turning(target, Property::Rotation, glm::vec4(eulerDegrees, 0.0f), true,
                   mode == RotateMode::FastBeyond360, duration, "TweenRotate");
}

// Takes no mode: a quaternion holds an orientation, not a count of turns, so 0 and 720 degrees
// would be the same goal.
Tween TweenRotate(Transform& target, const glm::quat& to, float duration) {
    return Turning(target, Property::Rotation, QuatGoal(to), false, false, duration, "TweenRotate");
}

Tween TweenLocalRotate(Transform& target, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
    return Turning(target, Property::LocalRotation, glm::vec4(eulerDegrees, 0.0f), true,
                   mode == RotateMode::FastBeyond360, duration, "TweenLocalRotate");
}

Tween TweenLocalRotate(Transform& target, const glm::quat& to, float duration) {
    return Turning(target, Property::LocalRotation, QuatGoal(to), false, false, duration, "TweenLocalRotate");
}

Tween TweenScale(Transform& target, const glm::vec3& to, float duration) {
    return Moving(target, Property::LocalScale, to, duration, 7, "TweenScale");
}

// A uniform scale of 1.2 becomes the goal (1.2, 1.2, 1.2), with all three axes driven.
Tween TweenScale(Transform& target, float uniform, float duration) {
    return Moving(target, Property::LocalScale, glm::vec3(uniform), duration, 7, "TweenScale");
}

Tween TweenShakePosition(Transform& target, float duration, const glm::vec3& strength, int vibrato,
                         float randomness, bool fadeOut) {
    return Shaking(target, Property::LocalPosition, duration, strength, vibrato, randomness, fadeOut,
                   "TweenShakePosition");
}

Tween TweenShakePosition(Transform& target, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut) {
    return TweenShakePosition(target, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

Tween TweenShakeRotation(Transform& target, float duration, const glm::vec3& strength, int vibrato,
                         float randomness, bool fadeOut) {
    return Shaking(target, Property::LocalRotation, duration, strength, vibrato, randomness, fadeOut,
                   "TweenShakeRotation");
}

Tween TweenShakeRotation(Transform& target, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut) {
    return TweenShakeRotation(target, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

Tween TweenShakeScale(Transform& target, float duration, const glm::vec3& strength, int vibrato,
                      float randomness, bool fadeOut) {
    return Shaking(target, Property::LocalScale, duration, strength, vibrato, randomness, fadeOut,
                   "TweenShakeScale");
}

Tween TweenShakeScale(Transform& target, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
    return TweenShakeScale(target, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

Tween TweenJump(Transform& target, const glm::vec3& to, float jumpPower, int jumps, float duration) {
    auto made = OnTransform(target, Kind::Jump, Property::Position, duration, "TweenJump");
    if (!made) return Tween();
    TweenPool::Node& n = made->node();
    n.goal = glm::vec4(to, 0.0f);
    n.jumpPower = jumpPower;
    // At least one hop, since the duration is split into `jumps` slices; 0 or -3 is stored as 1.
    n.jumps = std::max(1, jumps);
    return made->handle();
}

Tween TweenPunchPosition(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                         float elasticity) {
    return Punching(target, Property::LocalPosition, punch, duration, vibrato, elasticity,
                    "TweenPunchPosition");
}

Tween TweenPunchRotation(Transform& target, const glm::vec3& punchDegrees, float duration, int vibrato,
                         float elasticity) {
    return Punching(target, Property::LocalRotation, punchDegrees, duration, vibrato, elasticity,
                    "TweenPunchRotation");
}

Tween TweenPunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                      float elasticity) {
    return Punching(target, Property::LocalScale, punch, duration, vibrato, elasticity, "TweenPunchScale");
}

// The untemplated end of ValueTween, which has already wrapped getter and setter to speak vec4. A
// float goal of 5 arrives as (5, 0, 0, 0) with dims 1.
Tween detail::NewValueTween(Engine& engine, Object& target, int dims, std::function<glm::vec4()> get,
                            std::function<void(const glm::vec4&)> set, const glm::vec4& to, float duration) {
    auto made = New(engine, &target, Kind::Value, "value tween");
    if (!made) return Tween();
    TweenPool::Node& n = made->node();
    n.property = Property::Custom;
    // Clamping comes before the narrowing; cast first, 257 would wrap to 1 instead of becoming 4.
    n.dims = uint8_t(std::clamp(dims, 1, 4));
    // The callables built by ValueTween hold a plain pointer to the target, so they may be called
    // only while the record's target is alive.
    n.get = std::move(get);
    n.set = std::move(set);
    n.goal = to;
    n.duration = std::max(0.0f, duration);
    return made->handle();
}

// No duration is set here: a sequence starts with no entries and a cycle length of 0, and grows as
// members, callbacks and intervals are put in.
Tween TweenSequence(GameObject& owner) {
    auto made = New(owner.engine(), &owner, Kind::Sequence, "TweenSequence");
    return made ? made->handle() : Tween();
}

Tween TweenSequence(Component& owner) {
    auto made = New(owner.engine(), &owner, Kind::Sequence, "TweenSequence");
    return made ? made->handle() : Tween();
}

int KillTweensOf(GameObject& target, bool complete) {
    TweenManager* m = TweenManager::Of(target.engine());
    return m ? m->KillTweensOf(target, complete) : 0;
}

int KillTweensOf(Component& target, bool complete) {
    TweenManager* m = TweenManager::Of(target.engine());
    return m ? m->KillTweensOf(target, complete) : 0;
}

// Goes through the GameObject because OnTransform binds transform tweens to it, not to the
// Transform.
int KillTweensOf(Transform& target, bool complete) {
    return KillTweensOf(target.gameObject(), complete);
}

}  // namespace tb
