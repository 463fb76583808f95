// What the two boost offer popups share (UIRain and UIHarvest): a watch
// button that asks the ad service for a rewarded video and grants the boost
// when the video was watched to the end, a notice when it was not, and a
// close button. The show and hide are the BaseUI on the same object.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
namespace tb {
class Button;
}

class BoostOffer : public tb::Component {
public:
    static constexpr int kSoundWatch = 2;

    tb::Handle<BaseUI> popup;            // on the same object, found when it first runs
    tb::Handle<tb::Button> btnWatch;     // the watch-video button
    tb::Handle<tb::Button> btnClose;     // the close button

    // Sound 2, then a rewarded video; the boost comes when it was watched.
    void WatchAd();
    // The ad service's answer: true when the video was watched to the end.
    void OnAdEnded(bool isEnded);
    void Close();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

protected:
    // Starts the boost (for its full length) and hides the popup.
    virtual void GrantBoost() = 0;

private:
    int watchHandler_ = 0, closeHandler_ = 0;
    tb::Handle<tb::Button> boundWatch_, boundClose_;
};
