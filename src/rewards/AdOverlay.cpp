/*
 * Each frame LateUpdate copies the network's overlay state into the bound interface objects, and
 * Animate then moves the picture from the same progress value. Presses travel the other way: the
 * two buttons and PressBack call the network, and their effect comes back on screen through a
 * later state. The network is looked up for each use and never stored, so every path copes with
 * its absence. BuildAdOverlay creates the canvas and has the layout loader fill the handles that
 * all of this reads; an empty handle just skips its part.
 */
#include "rewards/AdOverlay.h"

#include <cmath>
#include <stdexcept>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/base/Paths.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/LanguageManager.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/UiLayouts.h"

namespace {

// Puts the number in place of the first "{0}", whose three characters are the length given to
// replace. A pattern without the mark still shows the number: "Wait" with 5 gives "Wait 5".
std::string Fill(std::string pattern, int seconds) {
    const size_t at = pattern.find("{0}");
    if (at == std::string::npos) return pattern + " " + std::to_string(seconds);
    return pattern.replace(at, 3, std::to_string(seconds));
}

}  // namespace

// Rounds up, so 2.1 seconds reads as 3 and the label shows 1 until the time is really over. Zero
// or less gives an empty text, which LateUpdate takes as the sign to hide the pill.
std::string AdOverlay::CountdownText(bool rewarded, float seconds) {
    if (seconds <= 0.0f) return {};
    const int whole = int(std::ceil(seconds));
    const int id = rewarded ? kTextRewardIn : kTextCloseIn;
    std::string pattern = LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(id) : std::string();
    // The English pattern covers both a missing language manager and an empty entry for the id.
    if (pattern.empty()) pattern = rewarded ? "Reward in {0}s" : "Close in {0}s";
    return Fill(std::move(pattern), whole);
}

// Hiding works through the canvas group and leaves the object active, because LateUpdate has to go
// on polling for the next video.
void AdOverlay::Awake() {
    group_ = gameObject().GetComponent<tb::CanvasGroup>();
    if (!group_) group_ = &gameObject().AddComponent<tb::CanvasGroup>();
    SetShown(false);
}

void AdOverlay::Start() {
    if (tb::GameObject* close = btnClose.Get())
        if (auto* button = close->GetComponent<tb::Button>())
            button->onClick.Add([this] {
                // Looked up at the moment of the press, so a press without a network does nothing.
                if (tb::SimulatedAdNetwork* network = Network()) network->CloseAd();
            });
    if (tb::GameObject* bar = btnBar.Get())
        if (auto* button = bar->GetComponent<tb::Button>())
            button->onClick.Add([this] {
                if (tb::SimulatedAdNetwork* network = Network()) network->ClickBar();
            });
}

// Points the copied handles at the clone's own objects; otherwise the clone would drive the
// picture and labels of its source.
void AdOverlay::OnCloned(const tb::CloneMap& map) {
    map.Remap(video);
    map.Remap(progressFill);
    map.Remap(txtCountdown);
    map.Remap(btnClose);
    map.Remap(earned);
    map.Remap(btnBar);
    map.Remap(group_);
}

bool AdOverlay::VideoOnScreen(const tb::Engine& engine) {
    const tb::SimulatedAdNetwork* network = engine.GetService<tb::SimulatedAdNetwork>();
    return network && network->Overlay().showing;
}

bool AdOverlay::PressBack(tb::Engine& engine) {
    tb::SimulatedAdNetwork* network = engine.GetService<tb::SimulatedAdNetwork>();
    if (!network || !network->Overlay().showing) return false;
    // The same as pressing the round button; before it shows the key does nothing.
    network->CloseAd();
    return true;
}

tb::SimulatedAdNetwork* AdOverlay::Network() { return engine().GetService<tb::SimulatedAdNetwork>(); }

// The single place that changes showing_, so the flag and the canvas group stay in step. Hiding
// also clears the animation clock, which makes the next video start at t = 0.
void AdOverlay::SetShown(bool shown) {
    showing_ = shown;
    if (tb::CanvasGroup* group = group_.Get()) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
        group->blocksRaycasts = shown;  // the game underneath gets no pointer while a video plays
    }
    if (!shown) shownFor_ = 0.0f;
}

void AdOverlay::LateUpdate() {
    const tb::SimulatedAdNetwork* network = Network();
    // Without a network a default state stands in, so both cases share the code below.
    const tb::AdOverlayState state = network ? network->Overlay() : tb::AdOverlayState{};
    // Must come before the early return, or the overlay would stay up after the video has gone.
    if (state.showing != showing_) SetShown(state.showing);
    // While hidden, bar and labels keep their last values; they are refreshed in the same frame in
    // which the next video appears.
    if (!state.showing) return;
    shownFor_ += engine().time().deltaTime();

    const bool rewarded = state.kind == tb::AdKind::Reward;
    if (tb::Image* fill = progressFill.Get()) fill->fillAmount = std::clamp(state.progress, 0.0f, 1.0f);
    // A rewarded video counts down to its reward; a full-screen one to its close button.
    const float seconds = rewarded ? state.secondsLeft : state.closeIn;
    const std::string countdown = CountdownText(rewarded, seconds);
    if (tb::Text* label = txtCountdown.Get()) {
        label->text = countdown;
        // The pill is switched along with its text, so no empty background stays behind.
        if (tb::GameObject* pill = label->gameObject().parent()) pill->SetActive(!countdown.empty());
    }
    if (tb::GameObject* close = btnClose.Get())
        if (close->activeSelf() != state.closeAvailable) close->SetActive(state.closeAvailable);
    const bool showEarned = rewarded && state.ended;
    if (tb::GameObject* badge = earned.Get()) {
        // Acts only on a change. The small starting scale is set once here, and the pop below
        // grows from it.
        if (badge->activeSelf() != showEarned) {
            badge->SetActive(showEarned);
            badge->transform().SetLocalScale(glm::vec3(0.6f));
        }
        if (showEarned) {  // a quick pop in, then still
            const glm::vec3 s = badge->transform().localScale();
            // Grows by 3 per second and stops at 1, so the way from 0.6 to 1 takes about 0.13
            // seconds.
            badge->transform().SetLocalScale(glm::min(glm::vec3(1.0f), s + glm::vec3(engine().time().deltaTime() * 3.0f)));
        }
    }
    Animate(state.progress, shownFor_);
}

// The "video": the sun climbs with the progress, the clouds drift, the three
// crops hop one after another and the picture breathes a little.
void AdOverlay::Animate(float progress, float t) {
    tb::GameObject* picture = video.Get();
    if (!picture) return;
    // The picture's parts are found by name every frame; renaming one in the layout silently stops
    // its motion.
    if (tb::GameObject* sun = picture->Find("Sun")) {
        tb::RectTransform& rect = tb::RectOf(*sun);
        // The home position is read once, before the first move. Reading it again later would take
        // in the offset written below, and the sun would sink further each frame.
        if (!measured_) {
            sunHome_ = rect.anchoredPosition();
            measured_ = true;
        }
        // Progress 0 puts the sun 270 units below home, 0.5 puts it 135 below, and 1 puts it
        // exactly at home.
        rect.SetAnchoredPosition(sunHome_ + glm::vec2(0.0f, -270.0f * (1.0f - progress)));
        const float pulse = 1.0f + 0.05f * std::sin(t * 3.0f);
        sun->transform().SetLocalScale(glm::vec3(pulse, pulse, 1.0f));
    }
    const char* clouds[] = {"CloudA", "CloudB"};
    for (int i = 0; i < 2; ++i)
        if (tb::GameObject* cloud = picture->Find(clouds[i])) {
            tb::RectTransform& rect = tb::RectOf(*cloud);
            glm::vec2 p = rect.anchoredPosition();
            p.x += (i == 0 ? 24.0f : -16.0f) * engine().time().deltaTime();
            // CloudA drifts right and CloudB left, each reappearing at the opposite edge. The
            // comparisons are strict, so a cloud just set to -150 is not thrown back to 1150 by
            // the next line.
            if (p.x > 1150.0f) p.x = -150.0f;
            if (p.x < -150.0f) p.x = 1150.0f;
            rect.SetAnchoredPosition(p);
        }
    if (tb::GameObject* crops = picture->Find("Crops"))
        for (size_t i = 0; i < crops->children().size(); ++i) {
            tb::GameObject& crop = *crops->children()[i];
            // Each crop runs 0.9 radians behind the one before it, about 0.23 seconds at this
            // speed. The negative half of the sine is cut to 0, so a crop rests on the ground at
            // 330 between hops of up to 90 units.
            const float phase = t * 4.0f - float(i) * 0.9f;
            const float hop = std::max(0.0f, std::sin(phase));
            tb::RectTransform& rect = tb::RectOf(crop);
            rect.SetAnchoredPosition({rect.anchoredPosition().x, 330.0f + hop * 90.0f});
            const float squash = 1.0f + 0.08f * std::cos(phase * 2.0f);
            // Width and height add up to 2: a crop on the ground at phase 0 is 1.08 high and 0.92
            // wide, and at the top of its hop the two are swapped.
            crop.transform().SetLocalScale(glm::vec3(2.0f - squash, squash, 1.0f));
        }
}

tb::GameObject& BuildAdOverlay(tb::Scene& scene) {
    tb::GameObject& canvasObject = scene.CreateObject("CanvasAds");
    auto& canvas = canvasObject.AddComponent<tb::Canvas>();
    canvas.SetReferenceResolution(tb::Canvas::kDefaultReference);
    canvas.SetMatchWidthOrHeight(0.5f);
    canvas.SetSortingOrder(100);  // over the interface and the loading screen
    canvasObject.AddComponent<CanvasReferenceScaler>();

    tb::UiLayoutLoader loader;
    RegisterGameUiComponents(loader);
    // The first callback reads the six keys as paths and drops the results; the second turns them
    // into handles. A new field has to be added to both, and to OnCloned.
    loader.Register<AdOverlay>(
        "AdOverlay",
        [](AdOverlay&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* key : {"video", "progressFill", "txtCountdown", "btnClose", "earned", "btnBar"})
                r.Path(key, ignored);
        },
        [](AdOverlay& c, tb::UiFieldReader& r) {
            c.video = r.Object("video");
            if (tb::GameObject* g = r.Object("progressFill")) c.progressFill = g->GetComponent<tb::Image>();
            if (tb::GameObject* g = r.Object("txtCountdown")) c.txtCountdown = g->GetComponent<tb::Text>();
            c.btnClose = r.Object("btnClose");
            c.earned = r.Object("earned");
            c.btnBar = r.Object("btnBar");
        });
    return LoadScreen(loader, "ad_overlay", canvasObject);
}
