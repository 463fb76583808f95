// Internal to the tween library: the pooled records behind Tween handles
// and the code that plays them. Not included by public headers.
//
// Records live in a deque so that their addresses stay fixed while
// callbacks create more; a record is released (and its generation bumped,
// so old handles read inactive) only at the end of a step, never while any
// code of the step may still look at it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/base/Random.h"
#include "platform/scene/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace tb {

class GameObject;

namespace tween_detail {

constexpr uint32_t kNoNode = 0xffffffffu;

enum class Kind : uint8_t { Value, Shake, Punch, Jump, Sequence };
// What a transform tween drives; Custom goes through get/set.
enum class Property : uint8_t { Position, LocalPosition, LocalScale, Rotation, LocalRotation, Custom };
enum class State : uint8_t { Free, Live, Done };

// One item of a sequence: a member tween or a callback, at a time from the
// start of one cycle of the sequence.
struct Entry {
    uint32_t node = kNoNode;  // kNoNode: a callback
    double at = 0.0;
    std::function<void()> callback;
    bool fired = false;  // callbacks: already called in this forward pass
};

struct Node {
    uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Value;
    Property property = Property::Custom;
    bool eulerPath = false;    // rotations: euler angles move one by one (beyond 360)
    bool goalIsEuler = false;  // rotations: `goal` holds euler degrees, not a quaternion
    uint8_t dims = 4;          // custom values: components in use
    uint8_t axisMask = 7;      // positions: the axes driven (bit 0 = x)
    bool hasTarget = false;
    bool started = false;  // the delay is over and the start value was read
    bool paused = false;
    bool admitted = false;  // stepped on its own (so it can no longer join a sequence)
    bool muted = false;     // killed while inside a sequence
    bool completedFired = false;
    bool relative = false;
    bool speedBased = false;
    bool hasFrom = false;
    int busy = 0;  // > 0 while this node's code is on the stack
    bool pendingComplete = false;
    uint32_t parent = kNoNode;
    Handle<Object> target;

    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // -1: forever
    float delay = 0.0f;
    float duration = 0.0f;  // one loop (speed-based: the speed until started)
    double position = 0.0;  // seconds since creation, delay included

    glm::vec4 from{0.0f};  // start value (rotations: quaternion x, y, z, w or euler)
    glm::vec4 to{0.0f};    // end value, resolved at start
    glm::vec4 goal{0.0f};  // the end value or offset as given
    glm::vec4 fromGiven{0.0f};

    // Shake, punch and jump.
    glm::vec3 strength{0.0f};
    float vibrato = 10.0f;
    float randomness = 90.0f;  // shake: 0..180
    float elasticity = 1.0f;   // punch: 0..1
    bool fadeOut = true;
    float jumpPower = 0.0f;
    int jumps = 1;
    uint64_t seed = 0;

    std::function<glm::vec4()> get;
    std::function<void(const glm::vec4&)> set;
    std::function<void()> onStart, onUpdate, onComplete;

    // Sequences.
    std::vector<Entry> entries;  // sorted by `at`, ties in insertion order
    double end = 0.0;            // length of one cycle
    double lastStart = 0.0;      // where Join puts the next member
    int cycle = 0;               // cycle the playhead is in
    double local = -1.0;         // playhead within the cycle; -1 before anything ran

    bool Infinite() const { return loops < 0; }
    // Delay plus every loop (a huge number for endless loops).
    double Total() const;
};

}  // namespace tween_detail

class TweenPool {
public:
    using Node = tween_detail::Node;

    TweenPool();

    Ease defaultEase = Ease::OutQuad;
    Random random;

    // A fresh live record, first stepped at the next Step.
    uint32_t Acquire(tween_detail::Kind kind, Object* target);
    Node& At(uint32_t id) { return nodes_[id]; }
    const Node& At(uint32_t id) const { return nodes_[id]; }
    // The record of a handle, or null when the handle is stale, the record
    // is no longer running or its target is gone.
    Node* Resolve(uint32_t id, uint32_t generation);
    const Node* Resolve(uint32_t id, uint32_t generation) const;
    Tween MakeHandle(const std::shared_ptr<TweenPool>& self, uint32_t id) const;

    void Step(float deltaTime);

    // Control used by handles and the manager.
    void Kill(uint32_t id, bool complete);
    void Complete(uint32_t id);
    int KillTweensOf(const Object* target, bool complete);
    int CountTweensOf(const Object* target) const;
    size_t ActiveCount() const;
    size_t PoolSize() const { return nodes_.size(); }

    // Sequence building; false (logged) when the member cannot go in.
    bool Insert(uint32_t sequence, double at, uint32_t member, bool join);
    void InsertCallback(uint32_t sequence, double at, std::function<void()> fn);
    void AppendInterval(uint32_t sequence, double seconds);
    void PrependInterval(uint32_t sequence, double seconds);

    // Sets the start value (dims: 1..4 components given; isQuat: a
    // rotation). False when it does not fit the tween.
    bool SetFrom(uint32_t id, const glm::vec4& value, int dims, bool isQuat, bool applyNow);
    int KillAll(bool complete);
    // The record has no target or its target still exists.
    bool TargetAlive(const Node& n) const;
    // Live, not muted, and every sequence around it live too.
    bool StillRunning(uint32_t id, uint32_t generation) const;

private:
    void GoTo(uint32_t id, double position);
    void GoToLeaf(uint32_t id, double position);
    void GoToSequence(uint32_t id, double position);
    // Moves the members of a sequence from one cycle-local time to another.
    void MoveMembers(uint32_t id, double from, double to);
    // Back to the start of a cycle: members take their start values, latest
    // first (unless !apply), and every callback may fire again.
    void RewindMembers(uint32_t id, bool apply = true);
    // Reads the start value and resolves the end value.
    void Begin(Node& n, Object* target);
    // Writes the value at loop fraction `fraction` (before easing).
    void Apply(Node& n, Object* target, float fraction);
    void WriteValue(Node& n, Object* target, const glm::vec4& value);
    // Runs a callback of record `id`; false when the record stopped meanwhile.
    bool Fire(uint32_t id, std::function<void()> Node::*which);
    // The end of a step of record `id`: its update callback, then, once
    // finished, its completion. False when the step must end here (a
    // callback stopped the record, or it has just completed).
    bool ReportStep(uint32_t id, Node& n, bool finished);
    // A Complete asked for during the step runs once the step is over.
    void CompleteIfPending(uint32_t id, uint32_t generation);
    // Stops without completing: a root is done, a member is muted.
    void Silence(uint32_t id);
    void Release(uint32_t id);

    std::deque<Node> nodes_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;   // root tweens being stepped
    std::vector<uint32_t> pending_;  // created since the last step began
    bool stepping_ = false;
};

}  // namespace tb
