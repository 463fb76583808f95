// The world guidance arrow's own motion: the mission panel places the arrow
// object over the next task; its model child bobs up and down and turns
// slowly, so the eye finds it from anywhere on the screen. The motion is
// local to the model, so it never fights the placement.
#pragma once
#include "platform/scene/Component.h"

class GuideArrow : public tb::Component {
    TB_COMPONENT(GuideArrow)
public:
    static constexpr float kBobMetres = 0.35f;
    static constexpr float kBobSeconds = 1.2f;       // one full bob
    static constexpr float kTurnDegreesPerSecond = 90.0f;

    void OnEnable() override { age_ = 0.0f; }
    void Update() override;

    float age() const { return age_; }

private:
    float age_ = 0.0f;
};

class LayoutContext;
class PrefabValues;
namespace tb {
class GameObject;
}
// "guide_arrow": the arrow's model as a child "Model" carrying the motion.
void BuildGuideArrowPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
