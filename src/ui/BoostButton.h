// What the two boost buttons of the heads-up display share (BtnRain and
// BtnHarvest): a gentle pulse asking to be pressed, a badge with the
// seconds left while the boost runs (the button is not interactable then),
// and a rest of 60 s out of sight once a boost has ended. Each button
// listens to its own boost's event; pressing it opens its offer popup.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class Text;
}  // namespace tb

class BoostButton : public tb::Component {
public:
    static constexpr float kPulseMinPeriod = 4.0f;
    static constexpr float kPulseMaxPeriod = 7.0f;
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseUpSeconds = 0.5f;
    static constexpr float kPulseBackSeconds = 0.3f;
    static constexpr double kHiddenAfterBoost = 60.0;

    tb::Handle<tb::Button> btnRain;         // the HUD button itself (the name is the same in both)
    tb::Handle<tb::GameObject> countdown;   // the badge with the seconds left
    tb::Handle<tb::Text> txtCountdown;      // its label
    bool isStartCount = false;              // a boost is being counted down
    tb::Subscription disposable;            // the pulse timer
    tb::Handle<BaseUI> offer;               // the offer popup a press opens
    float pulsePeriod = 0.0f;               // drawn once, in [4, 7] s

    // The boost's seconds left (0 or less: the boost is off).
    void OnTimeChanged(float seconds);
    // Opens the offer popup.
    void Open();
    // The button is out of sight for its rest after a boost: whoever shows
    // the display's buttons (groups, the level rule) leaves it hidden.
    bool IsResting() const { return resting_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

protected:
    // Registers (true) or removes (false) the handler of the boost's event.
    virtual void Listen(bool on) = 0;
    // The boost's saved seconds left.
    virtual float SavedSeconds() const = 0;

private:
    void StartPulse();
    void Pulse();
    void ShowCounting(bool counting);
    tb::Subscription back_;  // the return after the rest
    bool resting_ = false;
    int clickHandler_ = 0;
    tb::Handle<tb::Button> clicked_;
};
