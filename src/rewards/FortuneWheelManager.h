// The fortune wheel popup. A spin is paid by a rewarded video, or free once
// every `timeSpinFree` seconds; the wheel turns for four seconds on a
// smootherstep curve, stops on a sector drawn by weight and pays it (gold
// grows with the level). While it turns neither the spin buttons nor the
// close button (or Escape) respond. The free spin's last use is saved under
// "TimeSpinWheel" as date-time text, so its wait survives restarts.
#pragma once
#include <glm/vec4.hpp>

#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
class FortuneWheelSector;
namespace tb {
class Button;
class Text;
class UiLayoutLoader;
}  // namespace tb

class FortuneWheelManager : public tb::Component {
    TB_COMPONENT(FortuneWheelManager)
public:
    static constexpr float kSpinSeconds = 4.0f;
    static constexpr float kFullTurns = 1800.0f;   // five turns
    static constexpr float kStopShort = 20.0f;     // degrees short of the target angle
    static constexpr int timeSpinFree = 600;       // seconds between free spins
    static constexpr int kSoundClick = 2;
    static constexpr int kSoundReward = 27;
    static constexpr int kSoundSpin = 28;
    static constexpr float kLabelRadius = 0.36f;   // label distance from the centre, share of the wheel's width
    static constexpr float kStripDegrees = 2.5f;   // width of one strip of a slice
    static constexpr float kDividerWidth = 6.0f;
    static constexpr glm::vec4 kDividerColor{0.478f, 0.310f, 0.180f, 1.0f};  // woodDark

    tb::Handle<BaseUI> popup;                 // on the same object
    tb::Handle<tb::Button> PaidTurnButton;    // spin for a video
    tb::Handle<tb::Button> FreeTurnButton;    // the free spin
    tb::Handle<tb::Text> txtFree;             // "Free", or the wait until the next free spin
    tb::Handle<tb::Button> btnClose;
    tb::Handle<tb::GameObject> Circle;        // the wheel; its sector children in the wheel's order
    std::vector<tb::Handle<FortuneWheelSector>> Sectors;

    bool _isStarted = false;
    float _finalAngle = 0.0f;
    float _startAngle = 0.0f;
    float _currentLerpRotationTime = 0.0f;
    tb::Handle<FortuneWheelSector> _finalSector;
    bool _isFreeTurnAvailable = false;

    void OpenSpin();
    void ClosePopup();
    // The close button: hides the popup unless the wheel is turning.
    void CloseButton();
    void TurnWheelButtonClick();
    void TurnWheelForFree();
    void RewardCoins(float awardCoins);
    void SetNextFreeTime();
    void TurnWheel(bool isFree);

    // The rules, apart from the popup.
    // Index of the sector the draw `r` lands on: the first whose running sum
    // of weights reaches r; the first sector when none does.
    static int PickSector(const std::vector<float>& weights, float r);
    // Where sector `index` of `count` sits: (360 div count) x (index + 1).
    static float TargetAngle(int index, int count);
    static float Smootherstep(float p);
    // Seconds until the next free spin from the saved "TimeSpinWheel" and
    // the clock; 0 when one is available. An empty text, one that is not a
    // date-time (logged) or a moment ahead of the clock counts as available.
    static int FreeSpinSecondsLeft();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void LayOutSectors();
    void UpdateValueReward();
    void RefreshFreeSpin();
    void SetButtonsEnabled(bool enabled);
    void Finish();
    void OnLanguageChanged() { RefreshFreeSpin(); }
    std::vector<std::pair<tb::Handle<tb::Button>, int>> bound_;
    tb::Subscription freeTick_;
    bool escapeWasAllowed_ = false;
};
