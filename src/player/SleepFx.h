// The avatar's sleep effect: while its object is shown (the avatar has stood
// still for a while), every "zzz" beat of the farmer's sleep animation puffs
// a "Z" from above the hat that drifts up, grows and fades. The letters are
// interface labels on the farm's canvas, placed each frame over the world
// point they rise from, so they read crisply at any zoom.
#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Animator;
class Canvas;
}  // namespace tb

class SleepFx : public tb::Component {
    TB_COMPONENT(SleepFx)
public:
    static constexpr float kPuffSeconds = 1.8f;
    static constexpr float kRiseMetres = 0.7f;

    tb::Handle<tb::Canvas> canvas;  // where the letters are drawn; empty: the first canvas found
    tb::Handle<tb::Animator> animator;  // empty: the nearest one up the parent chain

    // Puffs now (the animator's "zzz" event calls it).
    void Puff();
    // Letters drifting now.
    int LivePuffs() const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    struct Letter {
        tb::Handle<tb::GameObject> label;
        float age = 0.0f;
        bool live = false;
    };
    tb::Animator* FindAnimator();
    void Place(Letter& letter);

    std::vector<Letter> letters_;
    tb::Handle<tb::Animator> listening_;
    int listener_ = 0;
};
