// The gold offer: opened by a lot when the player's gold runs out while
// paying for it (OnRewardGold), closed when the avatar leaves the lot
// (OnHideRewardGold). One rewarded video pays 250 gold per level; its
// button pulses while the offer is open, and Space watches on desktop.
#pragma once
#include "rewards/VideoOffer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class CanvasGroup;
class Text;
class UiLayoutLoader;
}  // namespace tb

class UIRewardGold : public VideoOffer {
    TB_COMPONENT(UIRewardGold)
public:
    static constexpr float kGoldPerLevel = 250.0f;
    static constexpr double kPulseSeconds = 3.5;

    tb::Handle<tb::Text> txtGold;          // the amount on offer
    float gold = 0.0f;                     // on offer, set on open

    void ButtonAds() override;
    void OnRewardGold();
    void OnHideRewardGold();
    void OnOpenPopup() override;
    void OnClosePopup() override;

    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

    // Teaches a screen loader the component's layout fields.
    static void RegisterLayout(tb::UiLayoutLoader& loader);

protected:
    void Listen(bool on) override;

private:
    void OnAdEnded(bool isEnded);
    void Pulse();
};
