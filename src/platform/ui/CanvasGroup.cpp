// Effective panel-group values up an object's parent chain.
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/GameObject.h"

namespace tb {

namespace {
template <typename Fn>
void ForGroupsUp(const GameObject& object, Fn&& fn) {
    // Starts at the object itself and goes nearest first. A group that ignores its parents is
    // still passed to `fn` before the walk ends.
    for (const GameObject* g = &object; g; g = g->parent()) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        fn(*group);
        if (group->ignoreParentGroups) return;
    }
}
}  // namespace

float EffectiveGroupAlpha(const GameObject& object) {
    float a = 1.0f;
    // A group at 0.5 under one at 0.8 gives 0.4; with no groups the result stays 1.
    ForGroupsUp(object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool EffectiveGroupInteractable(const GameObject& object) {
    bool on = true;
    ForGroupsUp(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

}  // namespace tb
