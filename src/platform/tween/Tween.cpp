// Tween handle operations: each resolves its record through the pool (a
// stale handle or a dead manager resolves to nothing) and forwards.
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/Log.h"
#include "platform/tween/TweenPool.h"

namespace tb {

using tween_detail::Kind;
using tween_detail::kNoNode;

namespace {

// Runs `fn(pool, node)` when the handle still names a running record.
template <typename Fn>
void With(const std::weak_ptr<TweenPool>& weak, uint32_t id, uint32_t generation, Fn&& fn) {
    // The locked pointer keeps the pool alive until fn returns. The generation tells this tween
    // from another one that uses the same id.
    if (auto pool = weak.lock())
        if (auto* node = pool->Resolve(id, generation)) fn(*pool, *node);
}

// Guards the options that must be settled before playing. Position includes the delay (Played
// subtracts it), so a tween that has begun waiting out its delay is refused as well, even though
// it has not started.
bool Building(const TweenPool::Node& n, const char* what) {
    if (n.started || n.position > 0.0) {
        Log::Warn("tween {} ignored: the tween has already started", what);
        return false;
    }
    return true;
}

// Seconds in one loop. Until a speed-based tween starts, its duration field holds a speed rather
// than a time, so the length reads as 0; callers that divide by it must handle that.
double OneLoop(const TweenPool::Node& n) {
    if (n.kind == Kind::Sequence) return n.end;
    if (n.speedBased && !n.started) return 0.0;
    return n.duration;
}

// Seconds played without the delay, capped at the total length. With a delay of 0.5 and three
// loops of 2 seconds, position 3 gives 2.5 and position 9 gives 6. The endless case must return
// before the cap, because its loop count is -1 and would make the total negative.
double Played(const TweenPool::Node& n) {
    const double t = n.position - double(n.delay);
    if (t <= 0.0) return 0.0;
    if (n.Infinite()) return t;
    return std::min(t, OneLoop(n) * n.loops);
}

}  // namespace

Tween& Tween::SetDelay(float seconds) {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) {
        if (Building(n, "delay")) n.delay = std::max(0.0f, seconds);
    });
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) {
        // Any negative count becomes -1, the one stored form of endless, and 0 becomes 1.
        int loops = count < 0 ? -1 : std::max(1, count);
        if (loops < 0 && n.parent != kNoNode) {
            Log::Warn("a tween inside a sequence cannot loop forever; it plays once");
            loops = 1;
        }
        n.loops = loops;
        n.loopType = type;
    });
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    With(pool_, id_, generation_, [&](TweenPool& pool, TweenPool::Node& n) {
        // Default is resolved at this call, so changing the manager's default later does not
        // affect this tween.
        n.ease = ease == Ease::Default ? pool.defaultEase : ease;
    });
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) {
        if (Building(n, "relative mode")) n.relative = relative;
    });
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) {
        if (!Building(n, "speed-based mode")) return;
        if (n.parent != kNoNode || n.kind == Kind::Sequence) {
            Log::Warn("speed-based mode ignored: not for sequences or tweens inside them");
            return;
        }
        n.speedBased = speedBased;
    });
    return *this;
}

namespace {

// Shared by the From overloads, which pack their value into a vec4. dims says how many components
// count, and isQuat tells a rotation from a plain vec4, since both have four. The pool decides
// whether the value fits the tween.
void SetFrom(const std::weak_ptr<TweenPool>& weak, uint32_t id, uint32_t generation, const glm::vec4& value,
             int dims, bool isQuat, bool applyNow) {
    With(weak, id, generation, [&](TweenPool& pool, TweenPool::Node& n) {
        if (!Building(n, "From")) return;
        if (!pool.SetFrom(id, value, dims, isQuat, applyNow))
            Log::Warn("tween From ignored: the value does not fit this tween");
    });
}

}  // namespace

Tween& Tween::From(float value, bool applyNow) {
    SetFrom(pool_, id_, generation_, glm::vec4(value, 0.0f, 0.0f, 0.0f), 1, false, applyNow);
    return *this;
}
Tween& Tween::From(const glm::vec2& value, bool applyNow) {
    SetFrom(pool_, id_, generation_, glm::vec4(value, 0.0f, 0.0f), 2, false, applyNow);
    return *this;
}
Tween& Tween::From(const glm::vec3& value, bool applyNow) {
    SetFrom(pool_, id_, generation_, glm::vec4(value, 0.0f), 3, false, applyNow);
    return *this;
}
Tween& Tween::From(const glm::vec4& value, bool applyNow) {
    SetFrom(pool_, id_, generation_, value, 4, false, applyNow);
    return *this;
}
Tween& Tween::From(const glm::quat& value, bool applyNow) {
    // Packed as x, y, z, w, although glm's usual quaternion constructor takes w first.
    SetFrom(pool_, id_, generation_, glm::vec4(value.x, value.y, value.z, value.w), 4, true, applyNow);
    return *this;
}

// Each callback setter replaces the callback set before; they do not add up.
Tween& Tween::OnStart(std::function<void()> fn) {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) { n.onStart = std::move(fn); });
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) { n.onUpdate = std::move(fn); });
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) { n.onComplete = std::move(fn); });
    return *this;
}

// --- sequences -------------------------------------------------------------------

namespace {

// at < 0: at the end of the sequence so far.
void AddMember(const std::weak_ptr<TweenPool>& weak, uint32_t id, uint32_t generation,
               const std::weak_ptr<TweenPool>& memberPool, uint32_t memberId, uint32_t memberGeneration,
               double at, bool join) {
    auto pool = weak.lock();
    if (!pool || !pool->Resolve(id, generation)) return;
    // An id has meaning only within its own pool, so a tween from another manager is refused, as
    // is an empty or finished handle.
    if (memberPool.lock() != pool || !pool->Resolve(memberId, memberGeneration)) {
        Log::Warn("tween not added to the sequence: the tween is not running");
        return;
    }
    // With the sequence ending at 2.0, Append passes 2.0 here, while Insert at 0.5 passes 0.5.
    pool->Insert(id, at < 0.0 ? pool->At(id).end : at, memberId, join);
}

}  // namespace

Tween& Tween::Append(Tween tween) {
    AddMember(pool_, id_, generation_, tween.pool_, tween.id_, tween.generation_, -1.0, false);
    return *this;
}

Tween& Tween::Join(Tween tween) {
    AddMember(pool_, id_, generation_, tween.pool_, tween.id_, tween.generation_, 0.0, true);
    return *this;
}

Tween& Tween::Insert(float atSeconds, Tween tween) {
    // The clamp also keeps a negative time from being taken for AddMember's "at the end" marker:
    // -0.5 goes to the start, not the end.
    AddMember(pool_, id_, generation_, tween.pool_, tween.id_, tween.generation_, std::max(0.0f, atSeconds),
              false);
    return *this;
}

Tween& Tween::AppendInterval(float seconds) {
    With(pool_, id_, generation_,
         [&](TweenPool& pool, TweenPool::Node&) { pool.AppendInterval(id_, seconds); });
    return *this;
}

Tween& Tween::PrependInterval(float seconds) {
    With(pool_, id_, generation_,
         [&](TweenPool& pool, TweenPool::Node&) { pool.PrependInterval(id_, seconds); });
    return *this;
}

// The time is read from the sequence's end at this call, so the order of building calls matters:
// after members filling 3 seconds, the callback goes in at 3.0.
Tween& Tween::AppendCallback(std::function<void()> fn) {
    With(pool_, id_, generation_,
         [&](TweenPool& pool, TweenPool::Node& n) { pool.InsertCallback(id_, n.end, std::move(fn)); });
    return *this;
}

Tween& Tween::InsertCallback(float atSeconds, std::function<void()> fn) {
    With(pool_, id_, generation_,
         [&](TweenPool& pool, TweenPool::Node&) { pool.InsertCallback(id_, atSeconds, std::move(fn)); });
    return *this;
}

// --- control ---------------------------------------------------------------------

void Tween::Kill(bool complete) {
    // Held until Kill returns: completing can run OnComplete, which may destroy the manager that
    // owns the pool.
    auto pool = pool_.lock();
    if (pool && pool->Resolve(id_, generation_)) pool->Kill(id_, complete);
}

void Tween::Complete() {
    auto pool = pool_.lock();
    if (pool && pool->Resolve(id_, generation_)) pool->Complete(id_);
}

void Tween::Pause() {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) {
        if (n.parent != kNoNode) {
            Log::Warn("Pause() on a tween inside a sequence is ignored; pause the sequence");
            return;
        }
        n.paused = true;
    });
}

// Clears the flag and leaves the position alone, so the tween resumes where it paused. A finished
// tween cannot be replayed, as its handle no longer resolves.
void Tween::Play() {
    With(pool_, id_, generation_, [&](TweenPool&, TweenPool::Node& n) { n.paused = false; });
}

bool Tween::IsActive() const {
    auto pool = pool_.lock();
    return pool && pool->Resolve(id_, generation_) != nullptr;
}

// Only the paused flag counts, so a tween waiting out its delay is already playing.
bool Tween::IsPlaying() const {
    auto pool = pool_.lock();
    if (!pool) return false;
    const auto* n = pool->Resolve(id_, generation_);
    return n && !n->paused;
}

bool Tween::IsSequence() const {
    auto pool = pool_.lock();
    if (!pool) return false;
    const auto* n = pool->Resolve(id_, generation_);
    return n && n->kind == Kind::Sequence;
}

float Tween::Elapsed() const {
    auto pool = pool_.lock();
    const auto* n = pool ? pool->Resolve(id_, generation_) : nullptr;
    return n ? float(Played(*n)) : 0.0f;
}

float Tween::Duration(bool includeLoops) const {
    auto pool = pool_.lock();
    const auto* n = pool ? pool->Resolve(id_, generation_) : nullptr;
    if (!n) return 0.0f;
    const double one = OneLoop(*n);
    if (!includeLoops) return float(one);
    // Infinity is chosen before multiplying, since the endless count is -1. Three loops of 0.5
    // seconds give 1.5; the delay is not included.
    return n->Infinite() ? std::numeric_limits<float>::infinity() : float(one * n->loops);
}

float Tween::Progress() const {
    auto pool = pool_.lock();
    const auto* n = pool ? pool->Resolve(id_, generation_) : nullptr;
    if (!n) return 0.0f;
    const double one = OneLoop(*n);
    // Avoids dividing by zero for zero-length tweens and for speed-based ones that have not
    // started.
    if (one <= 0.0) return n->completedFired ? 1.0f : 0.0f;
    const double played = Played(*n);
    // With 2-second loops, 5 seconds played gives 0.5. Exactly 4 seconds gives 0, because the next
    // loop is beginning.
    if (n->Infinite()) return float(std::fmod(played, one) / one);
    return float(std::min(1.0, played / (one * n->loops)));
}

int Tween::CompletedLoops() const {
    auto pool = pool_.lock();
    const auto* n = pool ? pool->Resolve(id_, generation_) : nullptr;
    if (!n) return 0;
    const double one = OneLoop(*n);
    // A zero-length tween has no time to count, so completion stands for all its loops; max turns
    // the endless -1 into 1.
    if (one <= 0.0) return n->completedFired ? std::max(1, n->loops) : 0;
    // The small addend absorbs rounding: a quotient of 2.9999999999 counts as 3 loops, not 2.
    const int done = int(std::floor(Played(*n) / one + 1e-9));
    return n->Infinite() ? done : std::min(done, n->loops);
}

// Neither pool ordering before the other means both handles share one pool. This needs no lock, so
// it also works after the manager is gone, and two empty handles compare equal.
bool Tween::operator==(const Tween& other) const {
    return id_ == other.id_ && generation_ == other.generation_ && !pool_.owner_before(other.pool_) &&
           !other.pool_.owner_before(pool_);
}

}  // namespace tb
