// Playing tweens. Every record's value is a pure function of its playhead
// (seconds since creation, delay included), so stepping, completing and a
// sequence seeking its members all go through GoTo. Callbacks may do
// anything, so after each one the caller checks that its record is still
// running before it goes on; records are released only at the end of Step.
#include "platform/tween/TweenPool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenMath.h"

namespace tb {

using tween_detail::Entry;
using tween_detail::Kind;
using tween_detail::kNoNode;
using tween_detail::Property;
using tween_detail::State;

namespace {

// Playing within a microsecond of the end counts as the end: frame deltas
// are floats, and 60 of them must finish a one-second tween.
constexpr double kEpsilon = 1e-6;
// Serves both as the total of an endless tween and as the playhead that means "past any end". It
// is finite, so subtracting a delay or a start time from it still gives a huge number rather than
// NaN.
constexpr double kForever = 1e300;
// A very long frame over a very short looping sequence: cycles beyond this
// many are skipped rather than played one by one.
constexpr int kMaxCyclesPerStep = 64;

glm::vec4 QuatToVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
// glm's constructor takes w first while the vector keeps it last, so the reordering here must
// mirror QuatToVec.
glm::quat VecToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

template <typename V>
V Lerp(const V& a, const V& b, float k) {
    // Both ends return the input itself: a + (b - a) can miss b by a rounding error, and a
    // finished tween has to land exactly on its goal. A k outside 0 to 1 extrapolates past the
    // ends.
    if (k == 0.0f) return a;
    if (k == 1.0f) return b;
    return a + (b - a) * k;
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float k) {
    if (k == 0.0f) return a;
    if (k == 1.0f) return b;
    return glm::slerp(a, b, k);
}

bool IsTransformProperty(Property p) {
    return p != Property::Custom;
}

bool IsRotation(Property p) {
    return p == Property::Rotation || p == Property::LocalRotation;
}

// Marks a record busy while its code is on the stack (see Complete).
struct BusyScope {
    // Holds the deque and an index. The destructor also runs when a callback throws, so busy can't
    // stay raised on a record whose code has left the stack.
    std::deque<tween_detail::Node>& nodes;
    uint32_t id;
    BusyScope(std::deque<tween_detail::Node>& n, uint32_t i) : nodes(n), id(i) { ++nodes[id].busy; }
    ~BusyScope() { --nodes[id].busy; }
};

}  // namespace

// Playhead at which the record ends. The delay counts once, not per loop: delay 0.5, duration 2
// and 3 loops give 6.5. A negative loop count means endless.
double tween_detail::Node::Total() const {
    if (loops < 0) return kForever;
    const double one = kind == Kind::Sequence ? end : double(duration);
    return double(delay) + one * loops;
}

TweenPool::TweenPool() = default;

// Reuses the most recently freed record, or grows the deque, whose growth at the back leaves
// existing Node references valid; callers up the stack rely on that when a callback creates
// tweens. The new record waits in pending_ until the next Step, which leaves time to put it into a
// sequence.
uint32_t TweenPool::Acquire(Kind kind, Object* target) {
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = uint32_t(nodes_.size());
        nodes_.emplace_back();
    }
    Node& n = nodes_[id];
    n.state = State::Live;
    n.kind = kind;
    n.hasTarget = target != nullptr;
    n.target = Handle<Object>(target);
    // Shakes, punches and sequences have their own shapes in time; the
    // default easing is for moves.
    n.ease = (kind == Kind::Value || kind == Kind::Jump) ? defaultEase : Ease::Linear;
    pending_.push_back(id);
    return id;
}

// Turns a handle's id and generation back into a record. Release raises the generation, so a
// handle kept after its slot was reused no longer matches and yields null instead of somebody
// else's tween.
TweenPool::Node* TweenPool::Resolve(uint32_t id, uint32_t generation) {
    if (id >= nodes_.size()) return nullptr;
    Node& n = nodes_[id];
    // A record whose target is gone is as good as over; the next step
    // releases it.
    if (n.generation != generation || !StillRunning(id, generation) || !TargetAlive(n)) return nullptr;
    return &n;
}

const TweenPool::Node* TweenPool::Resolve(uint32_t id, uint32_t generation) const {
    return const_cast<TweenPool*>(this)->Resolve(id, generation);
}

// Stamps the handle with the record's present generation, the value Resolve later compares.
Tween TweenPool::MakeHandle(const std::shared_ptr<TweenPool>& self, uint32_t id) const {
    return Tween(self, id, nodes_[id].generation);
}

// The test to repeat after any callback. Members keep their own state Live when their sequence
// ends, so the answer needs the walk up through each parent: one finished or muted ancestor stops
// everything below it.
bool TweenPool::StillRunning(uint32_t id, uint32_t generation) const {
    const Node& n = nodes_[id];
    if (n.generation != generation || n.state != State::Live || n.muted) return false;
    for (uint32_t p = n.parent; p != kNoNode; p = nodes_[p].parent)
        if (nodes_[p].state != State::Live || nodes_[p].muted) return false;
    return true;
}

bool TweenPool::TargetAlive(const Node& n) const {
    return !n.hasTarget || n.target.Get() != nullptr;
}

// --- stepping ------------------------------------------------------------------

void TweenPool::Step(float deltaTime) {
    // A callback that calls Step would otherwise advance active_ and release records that the
    // outer loop is still using.
    if (stepping_) return;
    stepping_ = true;
    // Tweens created since the last step join now; those created by
    // callbacks below wait for the next one.
    for (uint32_t id : pending_) {
        Node& n = nodes_[id];
        if (n.parent != kNoNode) continue;  // played by its sequence
        // From here on Insert refuses this tween, since it plays on its own. A tween killed while
        // pending is admitted as well: it isn't stepped, but the loop at the end finds it and
        // releases it.
        n.admitted = true;
        active_.push_back(id);
    }
    pending_.clear();

    // A negative frame time counts as zero, so the playhead of a root never runs backwards.
    const double dt = std::max(0.0, double(deltaTime));
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t id = active_[i];
        Node& n = nodes_[id];
        if (n.state != State::Live || n.paused) continue;
        try {
            // GoTo takes an absolute playhead, not a step. An exception from a callback or setter
            // ends only this tween; the others still get their frame.
            GoTo(id, n.position + dt);
        } catch (const std::exception& ex) {
            Log::Error("tween stopped: its callback or setter failed: {}", ex.what());
            Silence(id);
        }
    }

    // Compacts active_ in place, keeping the order of the survivors: live, done, live becomes two
    // entries and one released record. Releasing waits until here because callbacks above may
    // still have had records on the stack.
    size_t kept = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        const uint32_t id = active_[i];
        if (nodes_[id].state == State::Live) {
            active_[kept++] = id;
        } else {
            Release(id);
        }
    }
    active_.resize(kept);
    stepping_ = false;
}

void TweenPool::GoTo(uint32_t id, double position) {
    if (nodes_[id].kind == Kind::Sequence) {
        GoToSequence(id, position);
    } else {
        GoToLeaf(id, position);
    }
}

// Runs one of the record's callbacks and tells the caller whether it may go on. After false the
// caller has to return without touching the value, as the tween was killed, finished or recycled
// meanwhile.
bool TweenPool::Fire(uint32_t id, std::function<void()> Node::*which) {
    const uint32_t generation = nodes_[id].generation;
    // Moved out while it runs, so the callback may replace itself.
    std::function<void()> fn = std::move(nodes_[id].*which);
    fn();
    Node& n = nodes_[id];
    // Puts the function back for the next firing, unless the callback installed a new one or the
    // slot now belongs to another tween.
    if (n.generation == generation && !(n.*which)) n.*which = std::move(fn);
    return StillRunning(id, generation);
}

// Maps the playhead to a loop and a fraction of it, then writes the value. With delay 0.5,
// duration 2, 3 loops and Yoyo, position 3 gives t = 2.5, loop 1, fraction 0.25, which the odd
// loop mirrors to 0.75.
void TweenPool::GoToLeaf(uint32_t id, double position) {
    Node& n = nodes_[id];
    const uint32_t generation = n.generation;
    Object* target = n.hasTarget ? n.target.Get() : nullptr;
    if (n.hasTarget && !target) {
        Silence(id);
        return;
    }
    n.position = position;
    if (position < double(n.delay)) {
        // Only a sequence playing backwards gets here after the start.
        if (n.started) Apply(n, target, 0.0f);
        return;
    }
    {
        BusyScope busy(nodes_, id);
        // The start value is read only now, after the delay, so it includes whatever other code or
        // earlier sequence members left behind. OnStart runs once the range is known but before
        // the first value is written.
        if (!n.started) {
            n.started = true;
            Begin(n, target);
            if (n.onStart && !Fire(id, &Node::onStart)) return;
        }
        const double t = position - double(n.delay);
        // Read after Begin, which replaces the speed of a speed-based tween with its real
        // duration.
        const double length = double(n.duration);
        bool finished = false;
        double loop = 0.0, fraction = 1.0;
        // A zero length would divide by zero below, so the tween finishes at once. It takes its
        // last loop, which lets a Yoyo with 2 loops end on its start value.
        if (length <= 0.0) {
            finished = true;
            loop = std::max(0, n.loops - 1);
        } else if (!n.Infinite() && t >= length * n.loops - kEpsilon) {
            finished = true;
            loop = n.loops - 1;
        } else {
            loop = std::floor(t / length);
            fraction = std::clamp((t - loop * length) / length, 0.0, 1.0);
        }
        // Completing passes kForever as position; the clamp brings the stored playhead back to the
        // real end.
        if (finished) n.position = std::min(position, n.Total());
        if (n.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0) fraction = 1.0 - fraction;
        Apply(n, target, float(fraction));
        if (!ReportStep(id, n, finished)) return;
    }
    // Has to come after the busy scope has closed: while busy is above zero, Complete would merely
    // set pendingComplete again.
    CompleteIfPending(id, generation);
}

// Fires OnUpdate, then OnComplete the first time the end is reached. True means the caller may
// carry on; false means the tween was stopped or has just completed.
bool TweenPool::ReportStep(uint32_t id, Node& n, bool finished) {
    if (n.onUpdate && !Fire(id, &Node::onUpdate)) return false;
    if (!finished || n.completedFired) return true;
    // Set before the callback runs. A sequence may seek a finished member again, and this flag
    // keeps its OnComplete from firing twice; RewindMembers clears it for the next cycle.
    n.completedFired = true;
    // A root is over before its OnComplete runs, so Kill or Complete from
    // inside it change nothing.
    if (n.parent == kNoNode) n.state = State::Done;
    if (n.onComplete) Fire(id, &Node::onComplete);
    return false;
}

void TweenPool::CompleteIfPending(uint32_t id, uint32_t generation) {
    Node& n = nodes_[id];
    if (n.pendingComplete && StillRunning(id, generation)) {
        // Cleared first, so the completing pass isn't taken for one that was interrupted.
        n.pendingComplete = false;
        Complete(id);
    }
}

void TweenPool::GoToSequence(uint32_t id, double position) {
    Node& n = nodes_[id];
    const uint32_t generation = n.generation;
    if (n.hasTarget && !n.target.Get()) {
        Silence(id);
        return;
    }
    n.position = position;
    if (position < double(n.delay)) return;
    {
        BusyScope busy(nodes_, id);
        if (!n.started) {
            n.started = true;
            // Members' options may have changed after they went in.
            for (const Entry& e : n.entries)
                if (e.node != kNoNode) n.end = std::max(n.end, e.at + nodes_[e.node].Total());
            if (n.onStart && !Fire(id, &Node::onStart)) return;
        }
        const double t = position - double(n.delay);
        const double length = n.end;
        bool finished = false;
        int cycle = 0;
        double fraction = 1.0;
        if (length <= 0.0) {
            finished = true;
            cycle = std::max(0, n.loops - 1);
        } else if (!n.Infinite() && t >= length * n.loops - kEpsilon) {
            finished = true;
            cycle = n.loops - 1;
        } else {
            const double c = std::floor(t / length);
            // Held one below the largest int, so the n.cycle + 1 in Complete cannot overflow.
            cycle = int(std::min(c, double(std::numeric_limits<int>::max() - 1)));
            fraction = std::clamp((t - c * length) / length, 0.0, 1.0);
        }
        if (finished) n.position = std::min(position, n.Total());
        const bool yoyo = n.loopType == LoopType::Yoyo;
        if (yoyo && cycle % 2 == 1) fraction = 1.0 - fraction;
        // The sequence's easing bends the time its members see, not their values.
        const double local = double(EaseValue(n.ease, float(fraction))) * length;

        // Two reasons to stop early: the sequence no longer runs, or a callback asked for
        // Complete, which then takes over from the current point.
        auto interrupted = [&] { return !StillRunning(id, generation) || n.pendingComplete; };
        if (cycle < n.cycle) {
            // Played backwards across a loop (a looping sequence inside a
            // yoyo): seek every member.
            n.cycle = cycle;
            // Starting from kForever selects the backward branch and makes no entry count as "not
            // reached yet", so each member that ends at or after the new local time is sought.
            MoveMembers(id, kForever, local);
        } else {
            while (n.cycle < cycle) {
                // Finishes the current cycle first, so that members land on their ends and
                // callbacks fire even when a frame jumps over a loop boundary. Odd yoyo cycles run
                // towards 0.
                MoveMembers(id, n.local, (yoyo && n.cycle % 2 == 1) ? 0.0 : length);
                if (interrupted()) break;
                // Skipped cycles go in pairs, so a yoyo keeps its direction.
                const int behind = cycle - n.cycle;
                // With 100 cycles to go this adds 37, leaving 63 to be played one at a time; 101
                // also adds 37. The jump beyond the usual single cycle is even, as a yoyo needs.
                n.cycle += behind > kMaxCyclesPerStep ? 1 + ((behind - kMaxCyclesPerStep) / 2) * 2 : 1;
                if (!yoyo) {
                    RewindMembers(id);
                    // A local time of -1 lies before the first entry, so entries at exactly 0 take
                    // part in the new cycle.
                    n.local = -1.0;
                } else if (n.cycle % 2 == 0) {
                    // A yoyo has already travelled back to its start values, so only the fired and
                    // completed marks are cleared for the next forward pass; nothing is written.
                    RewindMembers(id, false);
                    n.local = -1.0;
                } else {
                    n.local = length;
                }
                if (interrupted()) break;
            }
            if (!interrupted()) MoveMembers(id, n.local, local);
        }
        if (!StillRunning(id, generation)) return;
        // When Complete is pending, neither the local time nor OnUpdate is recorded here. The
        // completing pass sets off from the old local time, and the fired flags keep callbacks
        // from running again.
        if (!n.pendingComplete) {
            n.local = local;
            if (!ReportStep(id, n, finished)) return;
        }
    }
    CompleteIfPending(id, generation);
}

// Moves the members from one local time to another within a single cycle. The entries can't shift
// under the loops, because Insert and InsertCallback refuse a sequence that has started.
void TweenPool::MoveMembers(uint32_t id, double from, double to) {
    Node& n = nodes_[id];
    const uint32_t generation = n.generation;
    auto interrupted = [&] { return !StillRunning(id, generation) || n.pendingComplete; };
    if (to >= from) {
        // Forward, in time order: later members see the values earlier
        // ones left (a scale up, then a scale back).
        for (size_t i = 0; i < n.entries.size(); ++i) {
            Entry& e = n.entries[i];
            // Entries are sorted by start time, so nothing after this one has begun either.
            if (e.at > to) break;
            if (e.node == kNoNode) {
                // A flag, not a time test: a sequence completed from inside
                // one of its callbacks resumes without calling any twice.
                if (!e.fired) {
                    e.fired = true;
                    if (e.callback) e.callback();
                    if (interrupted()) return;
                }
                continue;
            }
            Node& m = nodes_[e.node];
            // A member that reported its end before this stretch is left alone, so it doesn't
            // write its final value again on every step.
            if (m.muted || (m.completedFired && e.at + m.Total() < from)) continue;
            // The member's playhead is the sequence's local time less its start: an entry at 2
            // seen from 2.5 stands at 0.5.
            GoTo(e.node, to - e.at);
            if (interrupted()) return;
        }
    } else {
        // Backward (yoyo): latest first, so the earliest member's start
        // value is the one left standing. Callbacks fire on forward passes.
        for (size_t i = n.entries.size(); i-- > 0;) {
            Entry& e = n.entries[i];
            // Entries starting after the point of departure were never reached; below, members
            // ending before the destination aren't reached yet on the way back.
            if (e.node == kNoNode || e.at > from) continue;
            Node& m = nodes_[e.node];
            if (m.muted || e.at + m.Total() < to) continue;
            // Clamped at 0, so going back past a member's start leaves it on its start value.
            GoTo(e.node, std::max(0.0, to - e.at));
            if (interrupted()) return;
        }
    }
}

// Prepares the members for another cycle, latest first, so the earliest member's start value is
// the one that stays. The started flags remain set, so each loop replays the range captured the
// first time instead of reading it anew.
void TweenPool::RewindMembers(uint32_t id, bool apply) {
    Node& n = nodes_[id];
    const uint32_t generation = n.generation;
    for (size_t i = n.entries.size(); i-- > 0;) {
        Entry& e = n.entries[i];
        if (e.node == kNoNode) {
            e.fired = false;
            continue;
        }
        Node& m = nodes_[e.node];
        m.completedFired = false;
        if (m.muted) continue;
        if (m.kind == Kind::Sequence) {
            RewindMembers(e.node, apply);
            // A nested sequence goes back to its first cycle after its own members have been
            // rewound.
            m.cycle = 0;
            m.local = -1.0;
            m.position = 0.0;
        } else if (apply && m.started) {
            GoToLeaf(e.node, 0.0);
            // Cleared a second time because a member of zero length finishes at once inside the
            // GoToLeaf call above, which sets the flag again.
            m.completedFired = false;
        }
        if (!StillRunning(id, generation)) return;
    }
}

// --- values --------------------------------------------------------------------

void TweenPool::Begin(Node& n, Object* target) {
    // Runs once per record, when the delay has passed, and fixes the from and to values that all
    // loops share. The cast relies on transform properties being tweened on GameObject targets
    // only.
    Transform* tf = (n.kind != Kind::Sequence && IsTransformProperty(n.property) && target)
                        ? &static_cast<GameObject*>(target)->transform()
                        : nullptr;
    glm::vec4 current(0.0f);
    if (tf) {
        switch (n.property) {
            case Property::Position:
                current = glm::vec4(tf->position(), 0.0f);
                break;
            case Property::LocalPosition:
                current = glm::vec4(tf->localPosition(), 0.0f);
                break;
            case Property::LocalScale:
                current = glm::vec4(tf->localScale(), 0.0f);
                break;
            case Property::Rotation:
                // An Euler path keeps three angles in degrees and blends each as a number;
                // otherwise the vector carries a quaternion.
                current = n.eulerPath ? glm::vec4(tf->eulerAngles(), 0.0f) : QuatToVec(tf->rotation());
                break;
            case Property::LocalRotation:
                current =
                    n.eulerPath ? glm::vec4(tf->localEulerAngles(), 0.0f) : QuatToVec(tf->localRotation());
                break;
            case Property::Custom:
                break;
        }
    } else if (n.property == Property::Custom && n.get && !n.hasFrom) {
        current = n.get();
    }
    n.from = n.hasFrom ? n.fromGiven : current;

    if (n.kind == Kind::Value && IsRotation(n.property) && !n.eulerPath) {
        const glm::quat goal =
            n.goalIsEuler ? tween_detail::EulerToQuat(glm::vec3(n.goal)) : VecToQuat(n.goal);
        // Multiplying the goal on the right turns it about the object's own starting axes, not
        // those of the space around it.
        n.to = QuatToVec(n.relative ? VecToQuat(n.from) * goal : goal);
    } else if (n.kind == Kind::Value || n.kind == Kind::Jump) {
        n.to = n.relative ? n.from + n.goal : n.goal;
    } else {
        n.to = n.from;  // shakes and punches return to where they began
    }

    // Until this point duration holds the speed in units or degrees per second. Moving from
    // (0,0,0) to (3,4,0) at speed 10 covers 5 units and becomes 0.5 seconds.
    if (n.speedBased && n.parent == kNoNode && (n.kind == Kind::Value || n.kind == Kind::Jump)) {
        const float speed = n.duration;
        float distance = 0.0f;
        if (n.kind == Kind::Value && IsRotation(n.property) && !n.eulerPath) {
            // q and -q are the same rotation, so the absolute value picks the shorter arc; the cap
            // keeps rounding from pushing acos out of its domain. A dot of 0.7071 gives about 90
            // degrees.
            const float dot = std::min(1.0f, std::abs(glm::dot(VecToQuat(n.from), VecToQuat(n.to))));
            distance = glm::degrees(2.0f * std::acos(dot));
        } else {
            glm::vec4 d = n.to - n.from;
            const int dims = n.property == Property::Custom ? n.dims : 3;
            // Axes the tween doesn't move must not lengthen the distance: with only the x bit set,
            // the move (3,4,0) counts as 3.
            for (int a = 0; a < 4; ++a)
                if (a >= dims || (n.property != Property::Custom && !(n.axisMask & (1 << a)))) d[a] = 0.0f;
            distance = glm::length(d);
        }
        // Zero or negative speed yields duration 0, which ends the tween in the same step.
        n.duration = speed > 0.0f ? distance / speed : 0.0f;
    }
}

void TweenPool::WriteValue(Node& n, Object* target, const glm::vec4& value) {
    if (n.property == Property::Custom) {
        if (n.set) n.set(value);
        return;
    }
    if (!target) return;
    Transform& tf = static_cast<GameObject*>(target)->transform();
    // Starts from the transform's present position and replaces the axes in the mask (bit 0 is x,
    // bit 1 y, bit 2 z), so separate tweens can drive x and y of one object without overwriting
    // each other.
    auto masked = [&](glm::vec3 current) {
        for (int a = 0; a < 3; ++a)
            if (n.axisMask & (1 << a)) current[a] = value[a];
        return current;
    };
    switch (n.property) {
        case Property::Position:
            tf.SetPosition(masked(tf.position()));
            break;
        case Property::LocalPosition:
            tf.SetLocalPosition(masked(tf.localPosition()));
            break;
        case Property::LocalScale:
            tf.SetLocalScale(glm::vec3(value));
            break;
        case Property::Rotation:
            if (n.eulerPath) {
                tf.SetEulerAngles(glm::vec3(value));
            } else {
                tf.SetRotation(VecToQuat(value));
            }
            break;
        case Property::LocalRotation:
            if (n.eulerPath) {
                tf.SetLocalEulerAngles(glm::vec3(value));
            } else {
                tf.SetLocalRotation(VecToQuat(value));
            }
            break;
        case Property::Custom:
            break;
    }
}

// Writes the value for a fraction of one loop. It depends on nothing but the captured range and
// the fraction, which is why sequences can seek members in either direction.
void TweenPool::Apply(Node& n, Object* target, float fraction) {
    const float k = EaseValue(n.ease, fraction);
    switch (n.kind) {
        case Kind::Value:
            if (IsRotation(n.property) && !n.eulerPath) {
                WriteValue(n, target, QuatToVec(Slerp(VecToQuat(n.from), VecToQuat(n.to), k)));
            } else {
                WriteValue(n, target, Lerp(n.from, n.to, k));
            }
            break;
        case Kind::Shake:
        case Kind::Punch: {
            // Offsets are zero at both ends and added to the captured start, so the object returns
            // exactly to where it began.
            const glm::vec3 offset =
                n.kind == Kind::Shake ? tween_detail::ShakeOffset(n, k) : tween_detail::PunchOffset(n, k);
            if (IsRotation(n.property)) {
                WriteValue(n, target, QuatToVec(VecToQuat(n.from) * tween_detail::EulerToQuat(offset)));
            } else {
                WriteValue(n, target, n.from + glm::vec4(offset, 0.0f));
            }
            break;
        }
        case Kind::Jump: {
            glm::vec4 ground = Lerp(n.from, n.to, k);
            // The height follows the plain fraction while the ground track follows the eased one,
            // so easing doesn't distort the arc. One jump of power 2 is 2 units above the track at
            // fraction 0.5.
            ground.y += tween_detail::JumpHeight(n, fraction);
            WriteValue(n, target, ground);
            break;
        }
        case Kind::Sequence:
            break;
    }
}

// Sets an explicit start value, or returns false and changes nothing when the value's shape
// doesn't fit the property. Rotations take a quaternion or three Euler angles, and custom
// properties need their exact number of components.
bool TweenPool::SetFrom(uint32_t id, const glm::vec4& value, int dims, bool isQuat, bool applyNow) {
    Node& n = nodes_[id];
    glm::vec4 from = value;
    const bool rotation = n.kind != Kind::Jump && IsRotation(n.property);
    if (n.kind == Kind::Sequence) return false;
    if (n.property == Property::Custom) {
        if (isQuat || dims != n.dims) return false;
    } else if (rotation && (n.kind != Kind::Value || !n.eulerPath)) {
        if (!isQuat && dims != 3) return false;
        from = isQuat ? value : QuatToVec(tween_detail::EulerToQuat(glm::vec3(value)));
    } else if (isQuat) {
        return false;
    } else if (dims == 1 && n.axisMask != 7) {
        // A one-axis move: the number is that axis.
        for (int a = 0; a < 3; ++a)
            if (n.axisMask & (1 << a)) from[a] = value.x;
    } else if (dims != 3) {
        return false;
    }
    // Kept apart from n.from, which Begin fills in later. With applyNow the target shows the value
    // at once, even during the delay.
    n.fromGiven = from;
    n.hasFrom = true;
    if (applyNow) {
        Object* target = n.hasTarget ? n.target.Get() : nullptr;
        if (!n.hasTarget || target) WriteValue(n, target, from);
    }
    return true;
}

// --- control -------------------------------------------------------------------

void TweenPool::Silence(uint32_t id) {
    Node& n = nodes_[id];
    if (n.state != State::Live) return;
    // A member is only muted, as its record belongs to the sequence and is released together with
    // it. Neither way of silencing fires a callback.
    if (n.parent != kNoNode) {
        n.muted = true;
    } else {
        n.state = State::Done;
    }
}

void TweenPool::Kill(uint32_t id, bool complete) {
    Node& n = nodes_[id];
    if (n.state != State::Live || n.muted) return;
    if (!complete) {
        Silence(id);
        return;
    }
    if (n.parent == kNoNode) {
        Complete(id);
        return;
    }
    // A member: land it on its end unless its own code is running.
    if (n.busy == 0 && TargetAlive(n)) GoTo(id, kForever);
    // After landing on its end the member is muted, so the sequence playing on doesn't move it
    // again.
    Silence(id);
}

void TweenPool::Complete(uint32_t id) {
    Node& n = nodes_[id];
    if (n.state != State::Live || n.muted) return;
    if (n.parent != kNoNode) {
        Log::Warn("Complete() on a tween inside a sequence is ignored; complete the sequence");
        return;
    }
    if (n.busy > 0) {
        // Its own step is running (a callback asked): finish once it returns.
        n.pendingComplete = true;
        return;
    }
    if (!TargetAlive(n)) {
        Silence(id);
        return;
    }
    // An endless tween has no end to jump to, so it gets a finite loop count that ends with the
    // current loop. A sequence in cycle 3 gets 4 loops; a leaf of duration 2 at t = 5 gets 3. A
    // yoyo thus stops on the side it was heading for.
    if (n.Infinite()) {
        // Complete the loop in progress.
        if (n.kind == Kind::Sequence) {
            n.loops = n.started ? n.cycle + 1 : 1;
        } else {
            const double t = n.position - double(n.delay);
            n.loops =
                (n.started && n.duration > 0.0f) ? int(std::floor(std::max(0.0, t) / n.duration)) + 1 : 1;
        }
    }
    GoTo(id, kForever);
}

int TweenPool::KillTweensOf(const Object* target, bool complete) {
    int count = 0;
    // Tweens started by OnComplete callbacks below are not killed.
    const size_t size = nodes_.size();
    for (uint32_t id = 0; id < size; ++id) {
        Node& n = nodes_[id];
        if (n.state != State::Live || !n.hasTarget || !StillRunning(id, n.generation)) continue;
        // A destroyed target resolves to null and so doesn't match a live object.
        if (n.target.Get() != target) continue;
        ++count;
        Kill(id, complete);
    }
    return count;
}

int TweenPool::CountTweensOf(const Object* target) const {
    int count = 0;
    for (uint32_t id = 0; id < nodes_.size(); ++id) {
        const Node& n = nodes_[id];
        if (n.state == State::Live && n.hasTarget && StillRunning(id, n.generation) &&
            n.target.Get() == target)
            ++count;
    }
    return count;
}

size_t TweenPool::ActiveCount() const {
    size_t count = 0;
    for (uint32_t id = 0; id < nodes_.size(); ++id)
        if (nodes_[id].state == State::Live && StillRunning(id, nodes_[id].generation)) ++count;
    return count;
}

// Walks roots only and returns their number; members stop with their sequence through the parent
// check in StillRunning.
int TweenPool::KillAll(bool complete) {
    int count = 0;
    const size_t size = nodes_.size();
    for (uint32_t id = 0; id < size; ++id) {
        Node& n = nodes_[id];
        if (n.state != State::Live || n.parent != kNoNode || n.muted) continue;
        ++count;
        Kill(id, complete);
    }
    return count;
}

void TweenPool::Release(uint32_t id) {
    Node& n = nodes_[id];
    // Members have no place in active_, so their sequence has to release them, and must do so
    // before its entries are moved away.
    for (const Entry& e : n.entries)
        if (e.node != kNoNode) Release(e.node);
    const uint32_t generation = n.generation + 1;
    std::vector<Entry> entries = std::move(n.entries);
    entries.clear();  // keeps its capacity for the next sequence
    // Resetting the whole record also destroys its callbacks and whatever they captured. The
    // raised generation is put back afterwards, since handles already given out depend on it.
    n = Node();
    n.generation = generation;
    n.entries = std::move(entries);
    free_.push_back(id);
}

// --- sequences -----------------------------------------------------------------

bool TweenPool::Insert(uint32_t sequence, double at, uint32_t member, bool join) {
    Node& s = nodes_[sequence];
    Node& m = nodes_[member];
    const char* problem = nullptr;
    if (s.kind != Kind::Sequence) {
        problem = "not a sequence";
    } else if (s.started || s.position > 0.0) {
        problem = "the sequence is already playing";
    } else if (member == sequence || m.parent != kNoNode) {
        problem = "the tween is already in a sequence";
    } else if (m.admitted || m.started) {
        problem = "the tween is already playing on its own";
    } else {
        for (uint32_t p = s.parent; p != kNoNode; p = nodes_[p].parent)
            if (p == member) problem = "a sequence cannot contain itself";
    }
    if (problem) {
        Log::Warn("tween not added to the sequence: {}", problem);
        return false;
    }
    // An endless member would push the sequence's end out to kForever, so nothing after it could
    // be placed.
    if (m.Infinite()) {
        Log::Warn("a tween inside a sequence cannot loop forever; it plays once");
        m.loops = 1;
    }
    // The distance is known only when the member starts, but the sequence needs its length now to
    // compute its own end.
    if (m.speedBased) {
        Log::Warn("a tween inside a sequence cannot be speed-based; its speed is taken as a duration");
        m.speedBased = false;
    }
    // Joining ignores the time passed in and uses the start of the tween inserted last, so both
    // begin together.
    if (join) at = s.lastStart;
    at = std::max(0.0, at);
    m.parent = sequence;
    Entry entry;
    entry.node = member;
    entry.at = at;
    // upper_bound places an entry after those with the same time, so entries that start together
    // play in the order they were added.
    auto pos = std::upper_bound(s.entries.begin(), s.entries.end(), at,
                                [](double t, const Entry& e) { return t < e.at; });
    s.entries.insert(pos, std::move(entry));
    s.lastStart = at;
    s.end = std::max(s.end, at + m.Total());
    return true;
}

void TweenPool::InsertCallback(uint32_t sequence, double at, std::function<void()> fn) {
    Node& s = nodes_[sequence];
    if (s.kind != Kind::Sequence || s.started || s.position > 0.0) {
        Log::Warn("callback not added: the sequence is already playing");
        return;
    }
    at = std::max(0.0, at);
    Entry entry;
    entry.at = at;
    entry.callback = std::move(fn);
    auto pos = std::upper_bound(s.entries.begin(), s.entries.end(), at,
                                [](double t, const Entry& e) { return t < e.at; });
    s.entries.insert(pos, std::move(entry));
    // A callback beyond the last tween lengthens the sequence. lastStart stays as it is, so a
    // later join still lines up with a tween.
    s.end = std::max(s.end, at);
}

void TweenPool::AppendInterval(uint32_t sequence, double seconds) {
    Node& s = nodes_[sequence];
    if (s.kind != Kind::Sequence || s.started || s.position > 0.0) return;
    // Only the end moves. A trailing interval thereby delays OnComplete and the next loop, even
    // with no entry in it.
    s.end += std::max(0.0, seconds);
}

void TweenPool::PrependInterval(uint32_t sequence, double seconds) {
    Node& s = nodes_[sequence];
    if (s.kind != Kind::Sequence || s.started || s.position > 0.0) return;
    seconds = std::max(0.0, seconds);
    // All entries shift alike, so they stay sorted. Entries at 0 and 1 with end 2 become 0.5, 1.5
    // and 2.5 after an interval of 0.5; lastStart moves too, which keeps a following join aligned.
    for (Entry& e : s.entries) e.at += seconds;
    s.end += seconds;
    s.lastStart += seconds;
}

}  // namespace tb
