// The gem offer of a map chest: opened when the avatar reaches the chest
// (OnRewardGem, with the chest as payload), closed when it leaves
// (OnHideRewardGem). One rewarded video pays 20 gems, which fly out of the
// chest one by one; the chest then goes away for its wait. The button
// pulses while the offer is open, and Space watches on desktop.
#pragma once
#include "rewards/VideoOffer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class CanvasGroup;
class Text;
class Transform;
class UiLayoutLoader;
}  // namespace tb

class UIRewardGem : public VideoOffer {
    TB_COMPONENT(UIRewardGem)
public:
    tb::Handle<tb::Text> txtGem;           // the amount on offer
    int gem = 20;                          // on offer
    tb::Handle<tb::GameObject> targetFx;   // the chest: where the gems fly from

    void ButtonAds() override;
    void OnRewardGem(tb::Transform* chest);
    void OnHideRewardGem(tb::Transform* chest);
    void OnOpenPopup() override;
    void OnClosePopup() override;

    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;
    static void RegisterLayout(tb::UiLayoutLoader& loader);

protected:
    void Listen(bool on) override;

private:
    void OnAdEnded(bool isEnded);
};
