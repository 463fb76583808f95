// The gold offer: opened by a lot when the player's gold runs out while
// paying for it (OnRewardGold), closed when the avatar leaves the lot
// (OnHideRewardGold). One rewarded video pays 250 gold per level; its
// button pulses while the offer is open, and Space watches on desktop.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class CanvasGroup;
class Text;
class UiLayoutLoader;
}  // namespace tb

class UIRewardGold : public tb::Component {
    TB_COMPONENT(UIRewardGold)
public:
    static constexpr float kGoldPerLevel = 250.0f;
    static constexpr double kPulseSeconds = 3.5;

    tb::Handle<BaseUI> popup;              // on the same object, found when it first runs
    tb::Subscription disposable;           // the button pulse while open
    tb::Handle<tb::GameObject> btnAds;     // the watch-video button (pulsed)
    tb::Handle<tb::Button> btnClose;
    tb::Handle<tb::Text> txtGold;          // the amount on offer
    tb::Handle<tb::GameObject> key;        // the Space hint, desktop only
    tb::Handle<tb::CanvasGroup> canvasGroup;
    float gold = 0.0f;                     // on offer, set on open

    void ButtonAds();
    void OnRewardGold();
    void OnHideRewardGold();
    void OnOpenPopup();
    void OnClosePopup();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

    // Teaches a screen loader the component's layout fields.
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void OnAdEnded(bool isEnded);
    void Pulse();
    int adsHandler_ = 0, closeHandler_ = 0;
    tb::Handle<tb::Button> boundAds_, boundClose_;
};
