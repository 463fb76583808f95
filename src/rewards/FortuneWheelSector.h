// One sector of the fortune wheel, as a child of the wheel in the popup's
// layout (the wheel's order is the children's order): what it pays, its
// base amount, its weight in the draw and the label that shows the amount.
// The wheel draws the slice itself, into the child `slice`, from its index.
#pragma once
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Text;
class UiLayoutLoader;
}  // namespace tb

// What a sector pays.
enum class TypeRewardSpin { Gem = 0, Gold = 1 };

class FortuneWheelSector : public tb::Component {
    TB_COMPONENT(FortuneWheelSector)
public:
    TypeRewardSpin typeRewardSpin = TypeRewardSpin::Gold;
    tb::Handle<tb::GameObject> ValueTextObject;  // carries the amount's label
    float RewardValue = 100.0f;                  // base amount
    float Probability = 100.0f;                  // weight in the draw (not a percentage)
    glm::vec4 color{1.0f};                       // the slice's colour
    tb::Handle<tb::GameObject> slice;            // the child the wheel draws the slice into

    // The amount shown and paid at `level`: gold grows as base x (2 level - 1).
    double AmountAt(int level) const { return ScaledAmount(typeRewardSpin, double(RewardValue), level); }
    static double ScaledAmount(TypeRewardSpin type, double base, int level);

    void OnCloned(const tb::CloneMap& map) override;
    static void RegisterLayout(tb::UiLayoutLoader& loader);
};
