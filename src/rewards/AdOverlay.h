// The simulated ad network's videos on screen. While the network shows a
// video this full-screen overlay covers the game (and takes every pointer):
// a short animated "video" of a made-up seed brand, a progress bar, the
// countdown ("Reward in 12s" for a rewarded video, "Close in 3s" for a
// full-screen one), the earned badge once a rewarded video has played to
// the end, the close button once the network allows it, and the
// call-to-action bar. It only draws what SimulatedAdNetwork::Overlay()
// reports and forwards the two presses (CloseAd, ClickBar); the network
// decides everything else.
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class CanvasGroup;
class Engine;
class Image;
class Scene;
class SimulatedAdNetwork;
class Text;
}  // namespace tb

class AdOverlay : public tb::Component {
    TB_COMPONENT(AdOverlay)
public:
    static constexpr int kTextRewardIn = 201;  // "Reward in {0}s"
    static constexpr int kTextCloseIn = 203;   // "Close in {0}s"

    tb::Handle<tb::GameObject> video;     // the animated picture; Sun, CloudA, CloudB, Crops/Crop_N below it
    tb::Handle<tb::Image> progressFill;   // share of the video played
    tb::Handle<tb::Text> txtCountdown;    // the countdown label (its parent is the pill)
    tb::Handle<tb::GameObject> btnClose;  // shown once the video can be closed
    tb::Handle<tb::GameObject> earned;    // shown once a rewarded video has earned its reward
    tb::Handle<tb::GameObject> btnBar;    // the call-to-action bar

    // Shown now (the network reports a video on screen).
    bool IsShowing() const { return showing_; }
    // A video covers the game in this frame: no key, stick or pointer input
    // may reach the farm or the popups beneath it.
    static bool VideoOnScreen(const tb::Engine& engine);
    // The back key (Escape, a controller's B) while a video is on screen:
    // presses its close button when the video shows it. True when a video
    // was on screen, so the key is spent and closes nothing beneath.
    static bool PressBack(tb::Engine& engine);
    // The countdown text for a state, in the current language ("" when none).
    static std::string CountdownText(bool rewarded, float seconds);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    tb::SimulatedAdNetwork* Network();
    void SetShown(bool shown);
    void Animate(float progress, float t);

    tb::Handle<tb::CanvasGroup> group_;
    bool showing_ = false;
    float shownFor_ = 0.0f;
    glm::vec2 sunHome_{0.0f};
    bool measured_ = false;
};

// Builds the overlay on a canvas of its own, drawn over every other canvas
// (loading screen included). Throws std::runtime_error naming the file and
// field when assets/ui/ad_overlay.json is broken.
tb::GameObject& BuildAdOverlay(tb::Scene& scene);
