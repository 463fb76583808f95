#include "farm/TreeGrowUp.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "player/UnlockItem.h"

void TreeGrowUp::Awake() {
    originScale = transform().localScale();
    awake_ = true;
}

void TreeGrowUp::OnEnable() {
    if (!awake_) Awake();
    if (!isNeedCallFunction) ScaleFunction();
}

void TreeGrowUp::ScaleFunction() {
    // The shared grow-in grows to the scale it finds: give it the full one,
    // not whatever a grow-in cut short left behind.
    tb::KillTweensOf(transform());
    transform().SetLocalScale(originScale);
    UnlockItem::GrowIn(gameObject());
}
