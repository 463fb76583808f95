// The gem offer of a map chest: opened when the avatar reaches the chest
// (OnRewardGem, with the chest as payload), closed when it leaves
// (OnHideRewardGem). One rewarded video pays 20 gems, which fly out of the
// chest one by one; the chest then goes away for its wait. The button
// pulses while the offer is open, and Space watches on desktop.
#pragma once
#include "platform/scene/Component.h"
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

class UIRewardGem : public tb::Component {
    TB_COMPONENT(UIRewardGem)
public:
    tb::Handle<BaseUI> popup;
    tb::Subscription disposable;           // the button pulse while open
    tb::Handle<tb::GameObject> btnAds;     // the watch-video button (pulsed)
    tb::Handle<tb::Button> btnClose;
    tb::Handle<tb::Text> txtGem;           // the amount on offer
    tb::Handle<tb::GameObject> key;        // the Space hint, desktop only
    tb::Handle<tb::CanvasGroup> canvasGroup;
    int gem = 20;                          // on offer
    tb::Handle<tb::GameObject> targetFx;   // the chest: where the gems fly from

    void ButtonAds();
    void OnRewardGem(tb::Transform* chest);
    void OnHideRewardGem(tb::Transform* chest);
    void OnOpenPopup();
    void OnClosePopup();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void OnAdEnded(bool isEnded);
    int adsHandler_ = 0, closeHandler_ = 0;
    tb::Handle<tb::Button> boundAds_, boundClose_;
};
