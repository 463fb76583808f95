// A handle to one tween or sequence run by the TweenManager. Handles are
// cheap to copy and never dangle: once the tween has finished, been killed,
// or its manager is gone, the handle reads inactive and every call on it
// does nothing. Setters return the handle so options chain:
//
//   tb::TweenScale(body, origin, 0.5f).SetEase(tb::Ease::OutElastic).OnComplete([this] { Ready(); });
//
// Timeline of one tween: it waits `delay` seconds, then starts (it reads its
// start value from the target unless From() gave one, runs OnStart), plays
// `duration` seconds per loop for `loops` loops, and completes (lands on its
// end value, runs OnUpdate, then OnComplete, and is released). It is stepped
// once per frame in the engine's tween phase with that frame's deltaTime.
#pragma once
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "platform/tween/Ease.h"

namespace tb {

class TweenPool;

// Restart: every loop plays from the start value to the end value.
// Yoyo: odd loops play back from the end value to the start value.
enum class LoopType { Restart, Yoyo };

class Tween {
public:
    // An empty handle: inactive, every call is a no-op.
    Tween() = default;

    // --- options -------------------------------------------------------
    // Delay, From, relative and speed-based mode count only before the
    // tween starts (a warning is logged otherwise). Easing, loops and
    // callbacks may change at any time.

    // Seconds to wait before starting; counted once, not per loop.
    Tween& SetDelay(float seconds);
    // Total number of plays (1: once; -1: forever). A tween inside a
    // sequence cannot loop forever and plays once instead.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Ease::Default picks the manager's current default easing.
    Tween& SetEase(Ease ease);
    // The end value is an offset from the start value (for rotations: a
    // turn about the object's own axes).
    Tween& SetRelative(bool relative = true);
    // The duration given at creation is a speed instead: units per second
    // (degrees per second for rotations). Not inside sequences.
    Tween& SetSpeedBased(bool speedBased = true);
    // Start from this value instead of the target's current value. With
    // `applyNow` the target takes it at once, so nothing shows the old
    // value during the delay. Vectors stand for positions, scales, euler
    // angles in degrees or the components of a value tween; quaternions
    // for rotations; float and vec2 for value tweens of those types.
    Tween& From(float value, bool applyNow = true);
    Tween& From(const glm::vec2& value, bool applyNow = true);
    Tween& From(const glm::vec3& value, bool applyNow = true);
    Tween& From(const glm::vec4& value, bool applyNow = true);
    Tween& From(const glm::quat& value, bool applyNow = true);

    // When the delay is over and the tween starts (once).
    Tween& OnStart(std::function<void()> fn);
    // After every step that changed the value.
    Tween& OnUpdate(std::function<void()> fn);
    // When it completes, including through Complete() or a kill that asks
    // for completion; never when killed plainly or when its target dies.
    Tween& OnComplete(std::function<void()> fn);

    // --- sequences (only on a handle made by TweenSequence) ---------------
    // A sequence is built before it starts; the tweens put in it are owned
    // by it from then on (their own handles only read state and can Kill).

    // At the end of the sequence so far.
    Tween& Append(Tween tween);
    // At the same time as the last tween appended, joined or inserted.
    Tween& Join(Tween tween);
    // At `atSeconds` from the start of the sequence.
    Tween& Insert(float atSeconds, Tween tween);
    // Empty time at the end.
    Tween& AppendInterval(float seconds);
    // Empty time at the start: everything already in moves later.
    Tween& PrependInterval(float seconds);
    // A call at the end of the sequence so far.
    Tween& AppendCallback(std::function<void()> fn);
    // A call at `atSeconds` from the start of the sequence.
    Tween& InsertCallback(float atSeconds, std::function<void()> fn);

    // --- control -------------------------------------------------------

    // Stops the tween where it is. With `complete` it first jumps to its
    // end as Complete() does. Killing a tween inside a sequence only mutes
    // that tween; the sequence plays on.
    void Kill(bool complete = false);
    // Jumps to the end (for endless loops: the end of the current loop) and
    // runs OnComplete. Not for tweens inside a sequence.
    void Complete();
    void Pause();
    void Play();

    // Not finished, not killed, target alive so far.
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    bool IsSequence() const;
    // Seconds played since the start (after the delay), over all loops.
    float Elapsed() const;
    // One loop's duration, or with `includeLoops` all of them (infinity for
    // endless loops). A speed-based tween knows it only once started.
    float Duration(bool includeLoops = false) const;
    // 0..1 over all loops; for endless loops, over the current loop.
    float Progress() const;
    // Loops played to their end so far.
    int CompletedLoops() const;

    bool operator==(const Tween& other) const;

private:
    friend class TweenPool;
    Tween(std::weak_ptr<TweenPool> pool, uint32_t id, uint32_t generation)
        : pool_(std::move(pool)), id_(id), generation_(generation) {}

    std::weak_ptr<TweenPool> pool_;
    uint32_t id_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace tb
