#include "platform/tween/TweenManager.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenPool.h"

namespace tb {

TweenManager::TweenManager(Engine& engine) : engine_(&engine), pool_(std::make_shared<TweenPool>()) {
    pool_->defaultEase = kInitialDefaultEase;
    // Shakes draw from a generator of their own, seeded from the game's, so
    // they are repeatable without shifting the game's own draws.
    pool_->random.Seed(engine.random().NextU64());
    if (engine.GetService<TweenManager>()) Log::Warn("a second tween manager replaces the first one");
    engine.SetService<TweenManager>(this);
    hookId_ = engine.AddHook(FramePhase::Tweens, [this] { Step(engine_->time().deltaTime()); });
}

TweenManager::~TweenManager() {
    engine_->RemoveHook(hookId_);
    if (engine_->GetService<TweenManager>() == this) engine_->SetService<TweenManager>(nullptr);
}

TweenManager* TweenManager::Of(Engine& engine) {
    return engine.GetService<TweenManager>();
}

Ease TweenManager::defaultEase() const {
    return pool_->defaultEase;
}

void TweenManager::SetDefaultEase(Ease ease) {
    // "Default" as the default would point at itself: it means the built-in one.
    pool_->defaultEase = ease == Ease::Default ? kInitialDefaultEase : ease;
}

Tween TweenManager::Sequence() {
    const uint32_t id = pool_->Acquire(tween_detail::Kind::Sequence, nullptr);
    return pool_->MakeHandle(pool_, id);
}

int TweenManager::KillTweensOf(const Object& target, bool complete) {
    return pool_->KillTweensOf(&target, complete);
}

int TweenManager::KillTweensOf(const Transform& target, bool complete) {
    return pool_->KillTweensOf(&target.gameObject(), complete);
}

int TweenManager::KillAll(bool complete) {
    return pool_->KillAll(complete);
}

int TweenManager::CountTweensOf(const Object& target) const {
    return pool_->CountTweensOf(&target);
}

size_t TweenManager::ActiveCount() const {
    return pool_->ActiveCount();
}

size_t TweenManager::PoolSize() const {
    return pool_->PoolSize();
}

void TweenManager::Step(float deltaTime) {
    // Held for the whole step: a callback may destroy this manager.
    std::shared_ptr<TweenPool> pool = pool_;
    pool->Step(deltaTime);
}

}  // namespace tb
