// A locked building lot: its sign reads the level it needs or the gold it
// still costs, and while the avatar stands in its zone the price is paid a
// slice every 100 ms, each slice flying from the avatar to the lot as a
// coin. The remaining price is saved after every slice under the lot's
// name ("price" + name), so a lot can be paid over many visits and runs;
// once paid ("UnlockItem" + name) the facility grows in and the lot's zone
// switches off for good.
//
// When the gold runs out on a lot, the gold offer (OnRewardGold) opens
// once per stay; leaving the zone closes it (OnHideRewardGold).
#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace tb {
class Collider;
}
class ProjectedText;

// What a lot brings; chooses only the unlock sound.
enum class TypeUnlock { Field = 0, Factory = 1, Animal = 2, Tree = 3 };

class UnlockItem : public tb::Component {
    TB_COMPONENT(UnlockItem)
public:
    static constexpr double kTickSeconds = 0.1;
    static constexpr float kCoinSeconds = 0.5f;
    static constexpr int kSoundCoin = 21;
    static constexpr int kTextLevel = 33;  // "Level"
    // The unlocks the mission list counts.
    static constexpr const char* kHenHouse = "HenHouse";
    static constexpr const char* kBakery = "Machine_Bakery";
    static constexpr int kMissionHenHouse = 2;
    static constexpr int kMissionBakery = 4;

    UnlockItem() = default;
    // A copy takes no running payment and no stay with it.
    UnlockItem(const UnlockItem& other);

    tb::Handle<tb::Collider> collider;  // the lot's zone (taken from this object at start when empty)
    TypeUnlock typeUnlock = TypeUnlock::Field;
    float price = 0.0f;  // full price until start, then the remaining price
    int levelUnlock = 1;
    tb::Handle<tb::GameObject> objUnlock;  // the facility
    tb::Handle<tb::GameObject> objLock;    // the sign: child 1 the price label, child 2 the level label
    std::vector<tb::Handle<tb::GameObject>> listUnlockFollow;  // shown exactly when unlocked
    std::vector<tb::Handle<tb::GameObject>> listLockFollow;    // shown exactly while locked
    tb::Subscription disposable;  // the running payment tick
    int originPrice = 0;
    bool isTut = false;
    bool isShowReward = false;

    // The lot's name: the key of its saved state.
    const std::string& Name() const { return gameObject().name(); }
    bool IsUnlocked() const;
    bool IsPaying() const { return !disposable.IsDisposed(); }
    // The texts the sign shows now (empty when that label is hidden).
    std::string PriceText() const;
    std::string LevelText() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnCloned(const tb::CloneMap& map) override;

    // Shows the facility or the lot as the saved state says.
    void CheckUnlock();
    // Redraws the sign for the current level.
    void OnLevelUp();
    void ViewCameraFollowName(const std::string& name);
    // One payment slice (the tick's body).
    void PayTick();

    // The grow-in every unlocked facility shares: from nothing to its own scale.
    static void GrowIn(tb::GameObject& facility);
    // Metres in front of the plot (beyond the sign) where a farmer standing
    // on the plot is put when the facility rises, so its fences and walls
    // never shut the farmer in.
    static constexpr float kStepOut = 1.0f;
    // Moves the avatar out to the front when it stands on the plot; true when it did.
    bool StepAvatarOut();

private:
    ProjectedText* Label(int child) const;
    bool started_ = false;
};
