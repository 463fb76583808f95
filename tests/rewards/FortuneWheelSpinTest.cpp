// The wheel's own spin on a small wheel of three sectors (weights 1, 1, 2):
// the weighted draw, where every spin ends, and each spin starting where
// the last one stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "farm/FarmWorld.h"
#include "platform/ui/RectTransform.h"
#include "rewards/FortuneWheelManager.h"
#include "rewards/FortuneWheelSector.h"

namespace {

// A farm world gets one extra root with a three-sector wheel, which the test spins 1200 times in
// simulated time while reading the manager's own fields. Each spin has to come to rest before the
// next TurnWheel, because the resting angle becomes the next start angle.
struct SmallWheel : farmtest::FarmWorld {
    SmallWheel()
        : FarmWorld([](tb::Scene& s) {
              tb::GameObject& popup = s.CreateObject("Wheel");
              tb::GameObject& circle = tb::CreateUiObject(popup, "Circle");
              tb::RectOf(circle).SetSizeDelta({300.0f, 300.0f});
              for (float weight : {1.0f, 1.0f, 2.0f}) {
                  tb::GameObject& slice = tb::CreateUiObject(circle, "Sector");
                  auto& sector = slice.AddComponent<FortuneWheelSector>();
                  sector.typeRewardSpin = TypeRewardSpin::Gem;
                  sector.Probability = weight;
                  sector.RewardValue = 1.0f;
              }
              popup.AddComponent<FortuneWheelManager>().Circle = &circle;
          }) {}
    FortuneWheelManager& Wheel() {
        // Found by its root name, which must stay the same as the one given to CreateObject above.
        return *engine->scenes().GetActiveScene()->FindRoot("Wheel")->GetComponent<FortuneWheelManager>();
    }
    int SectorIndex(const FortuneWheelSector* s) {
        const auto& all = Wheel().Sectors;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].Get() == s) return int(i);
        // The slices share one name, so they are told apart by their place in Sectors; -1 means
        // the drawn sector is not in the list.
        return -1;
    }
};

}  // namespace

TEST(FortuneWheelSpin, TheHeaviestOfThreeSectorsWinsHalfTheSpinsAndEverySpinEndsInItsSector) {
    SmallWheel world;
    FortuneWheelManager& wheel = world.Wheel();
    ASSERT_EQ(wheel.Sectors.size(), 3u);
    std::map<int, int> wins;
    constexpr int kSpins = 1200;
    for (int i = 0; i < kSpins; ++i) {
        wheel.TurnWheel(false);
        ASSERT_TRUE(wheel._isStarted);
        const int sector = world.SectorIndex(wheel._finalSector.Get());
        ASSERT_GE(sector, 0);
        ++wins[sector];
        // 120, 240 or 360 degrees, plus five turns, less 20.
        ASSERT_EQ(wheel._finalAngle, 120.0f * float(sector + 1) + 1780.0f);
        world.Seconds(2.0);
        ASSERT_TRUE(wheel._isStarted) << "still turning after two seconds";
        // Together 4.1 seconds, just past the wheel's 4-second turn.
        world.Seconds(2.1);
        ASSERT_FALSE(wheel._isStarted);
        // Where it stopped, reduced to one turn, is where the next spin begins.
        const float stopped = wheel.Circle->transform().localEulerAngles().z;
        // The inner fmod may leave a negative angle, as -260; adding 360 and reducing again gives
        // 100, in the same range as _startAngle.
        EXPECT_NEAR(std::fmod(std::fmod(stopped, 360.0f) + 360.0f, 360.0f), wheel._startAngle, 0.01f);
        // The final angles 1900, 2020 and 2140 reduce to 100, 220 and 340.
        EXPECT_EQ(wheel._startAngle, std::fmod(wheel._finalAngle, 360.0f));
    }
    // Weight 2 of a total of 4 is one half. The margin of 0.04 is 48 spins of 1200, nearly three
    // standard deviations, so fewer spins would need a wider one.
    EXPECT_NEAR(wins[2] / double(kSpins), 0.5, 0.04);
    EXPECT_NEAR(wins[0] / double(kSpins), 0.25, 0.04);
}
