/*
 * Restarts a short scale tween on each pulse, starting from the size recorded first.
 */
#include "ui/IconScale.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"

void IconScale::TakeOrigin() {
    if (hasOrigin_) return;
    originScale = transform().localScale();
    hasOrigin_ = true;
}

void IconScale::Start() { TakeOrigin(); }

void IconScale::Scale() {
    TakeOrigin();  // a pulse may come before the icon's first frame
    ++pulses_;
    tb::KillTweensOf(transform());
    // Based on originScale, not the current scale, so quick pulses do not add up to 1.21 and
    // beyond.
    transform().SetLocalScale(originScale * 1.1f);
    tb::TweenScale(transform(), originScale, 0.2f);
}
