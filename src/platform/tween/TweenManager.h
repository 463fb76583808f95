// The engine's tween service: one per engine, made right after the engine
// by its owner (the game) and destroyed before it. It registers itself as
// the engine's TweenManager service and steps every live tween in the
// engine's tween phase (after LateUpdate, before rendering) with the
// frame's deltaTime; nothing reads the wall clock.
//
// Tweens are created with the functions of Tweens.h (TweenMove,
// TweenFloat, TweenSequence...), which find the manager through their
// target's engine. Each tween is bound to its target object (a GameObject
// or a Component) through a weak handle:
//   - once the target is destroyed, its tweens stop without touching it
//     and without OnComplete;
//   - a target that is merely inactive keeps its tweens running (switch
//     them off with KillTweensOf when that matters).
// Callbacks may start and kill tweens freely: a tween started during the
// tween phase is first stepped in the next frame; killed tweens are
// released at the end of the phase. Tween records are pooled, so stepping
// live tweens allocates nothing once the pool has grown to the game's peak.
#pragma once
#include <cstddef>
#include <memory>

#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace tb {

class Component;
class Engine;
class GameObject;
class Object;
class Transform;

class TweenManager {
public:
    // The easing used by tweens created with Ease::Default (or with no
    // easing named) until SetDefaultEase changes it.
    static constexpr Ease kInitialDefaultEase = Ease::OutQuad;

    explicit TweenManager(Engine& engine);
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

    // The manager registered with `engine`, or null.
    static TweenManager* Of(Engine& engine);

    Engine& engine() const { return *engine_; }

    // Manager-wide default easing; tweens created from now on use it.
    Ease defaultEase() const;
    void SetDefaultEase(Ease ease);

    // A sequence bound to no object (prefer TweenSequence(owner)).
    Tween Sequence();

    // Kills every tween whose target is `target` (tweens inside sequences
    // are muted, their sequence plays on). With `complete`, each first
    // jumps to its end and runs OnComplete. Tweens of other objects, even
    // of components on that object, are left alone. Returns how many.
    int KillTweensOf(const Object& target, bool complete = false);
    int KillTweensOf(const Transform& target, bool complete = false);
    // Every tween of the manager.
    int KillAll(bool complete = false);
    // Live tweens targeting `target` (including those in sequences).
    int CountTweensOf(const Object& target) const;
    bool IsTweening(const Object& target) const { return CountTweensOf(target) > 0; }

    // Live tweens and sequences (sequence members included).
    size_t ActiveCount() const;
    // Records allocated so far (live or free for reuse).
    size_t PoolSize() const;

    // Engine side: advances every tween by `deltaTime` seconds. Called by
    // the tween hook; tests may call it directly.
    void Step(float deltaTime);

private:
    friend struct TweenFactory;

    Engine* engine_;
    int hookId_ = 0;
    std::shared_ptr<TweenPool> pool_;
};

}  // namespace tb
