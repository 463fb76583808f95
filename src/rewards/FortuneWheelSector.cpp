/*
 * Computes what a sector is worth at a level and reads its settings from the layout; the wheel
 * does the drawing, the draw and the payout.
 */
#include "rewards/FortuneWheelSector.h"

#include "platform/scene/CloneMap.h"
#include "platform/ui/UiLayoutLoader.h"

// Gems ignore the level. A gold base of 100 pays 100 at level 1, 300 at level 2 and 500 at level
// 3. Levels must start at 1, since level 0 would make the factor -1.
double FortuneWheelSector::ScaledAmount(TypeRewardSpin type, double base, int level) {
    if (type == TypeRewardSpin::Gem) return base;
    return base * (2.0 * double(level) - 1.0);
}

void FortuneWheelSector::OnCloned(const tb::CloneMap& map) {
    map.Remap(ValueTextObject);
    map.Remap(slice);
}

void FortuneWheelSector::RegisterLayout(tb::UiLayoutLoader& loader) {
    loader.Register<FortuneWheelSector>(
        "FortuneWheelSector",
        [](FortuneWheelSector& c, tb::UiFieldReader& r) {
            r.Enum("typeRewardSpin", c.typeRewardSpin, {"Gem", "Gold"});
            r.Float("RewardValue", c.RewardValue);
            r.Float("Probability", c.Probability);
            r.Color("color", c.color);
            if (c.RewardValue < 0.0f) r.Error("RewardValue", "must not be negative");
            // A negative weight would make the running sum in the wheel's draw fall, and sectors
            // would lose their share.
            if (c.Probability < 0.0f) r.Error("Probability", "must not be negative");
            std::string ignored;
            r.Path("ValueTextObject", ignored);
            r.Path("slice", ignored);
        },
        [](FortuneWheelSector& c, tb::UiFieldReader& r) {
            if (r.Has("ValueTextObject")) c.ValueTextObject = r.Object("ValueTextObject");
            if (r.Has("slice")) c.slice = r.Object("slice");
        });
}
