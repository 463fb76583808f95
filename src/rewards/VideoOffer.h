// The shared shape of a reward popup that pays for one rewarded video (the
// gold offer of a lot, the gem offer of a map chest): the popup on the same
// object, its watch button and close button bound while it is active, the
// Space hint shown only on a computer, and the open / close hooks of the
// popup. A subclass listens to its own events and pays its own reward.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class CanvasGroup;
}  // namespace tb

class VideoOffer : public tb::Component {
public:
    tb::Handle<BaseUI> popup;              // on the same object, found when it first runs
    tb::Subscription disposable;           // the button pulse while open
    tb::Handle<tb::GameObject> btnAds;     // the watch-video button (pulsed)
    tb::Handle<tb::Button> btnClose;
    tb::Handle<tb::GameObject> key;        // the Space hint, desktop only
    tb::Handle<tb::CanvasGroup> canvasGroup;

    virtual void ButtonAds() = 0;
    virtual void OnOpenPopup() = 0;
    virtual void OnClosePopup() = 0;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Registers (true) or removes (false) the subclass's event listeners.
    virtual void Listen(bool on) = 0;
    // Remaps the shared links in a copy (a subclass's OnCloned calls it).
    void RemapShared(const tb::CloneMap& map);

private:
    int adsHandler_ = 0, closeHandler_ = 0;
    tb::Handle<tb::Button> boundAds_, boundClose_;
};
