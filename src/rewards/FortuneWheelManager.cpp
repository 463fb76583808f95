/*
 * Runs one spin at a time around the flag _isStarted: a button starts it, Update turns the wheel
 * each frame, and Finish ends it and pays. TurnWheel draws the winner before anything moves, so
 * the animation only travels to a result already held in _finalSector and _finalAngle. One index
 * into Sectors serves as place in the draw, slice on the wheel and stopping angle, so Awake has to
 * fill that list before Start lays it out. The free spin keeps no running timer: its wait is
 * worked out from the saved moment and the clock at each refresh.
 */
#include "rewards/FortuneWheelManager.h"

#include <cmath>

#include "core/CurrencyManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/clock/Clock.h"
#include "platform/clock/DateTimeText.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/AdController.h"
#include "rewards/FortuneWheelSector.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

void PlaySound(int id) {
    if (AudioManager::instance) AudioManager::instance->PlaySound(id);
}

}  // namespace

// Treats the weights as stretches of one line. With weights 100, 50, 50 and r = 120 the running
// sum goes 100, 150, and index 1 comes back. An empty list also gives 0, so TurnWheel rules out an
// empty wheel first.
int FortuneWheelManager::PickSector(const std::vector<float>& weights, float r) {
    float sum = 0.0f;
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        if (sum >= r) return int(i);
    }
    return 0;
}

// With 8 sectors a slice is 45 degrees, so index 2 gives 135, the far edge of its slice. The
// division is between integers and drops any remainder.
float FortuneWheelManager::TargetAngle(int index, int count) {
    if (count <= 0) return 0.0f;
    return float((360 / count) * (index + 1));
}

// The polynomial 6p^5 - 15p^4 + 10p^3 has no speed or acceleration at either end, so the wheel
// starts and stops without a jerk. A quarter of the time covers about a tenth of the way, half the
// time exactly half.
float FortuneWheelManager::Smootherstep(float p) {
    const float e = p * p * p * (p * (6.0f * p - 15.0f) + 10.0f);
    return std::clamp(e, 0.0f, 1.0f);
}

int FortuneWheelManager::FreeSpinSecondsLeft() {
    const std::string saved = PlayerPrefSave::TimeSpinWheel();
    if (saved.empty()) return 0;
    // ReadDateTime logs a text that is not a moment; such a save costs the
    // player nothing: the spin is there.
    const std::optional<tb::DateTime> then = PlayerPrefSave::ReadDateTime(saved);
    const tb::Clock* clock = tb::Clock::Current();
    if (!then || !clock) return 0;
    const int64_t elapsed = tb::SecondsBetween(*then, clock->Now());
    // A moment ahead of the clock (the clock was set back): counting from it
    // could keep the spin away for any length of time.
    if (elapsed < 0 || elapsed >= timeSpinFree) return 0;
    // After 200 seconds 400 are left. At exactly 600 the test above has already returned 0, so
    // this result lies between 1 and 600.
    return int(timeSpinFree - elapsed);
}

void FortuneWheelManager::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
    if (tb::GameObject* circle = Circle.Get()) {
        // Emptied first so that handles already in the list are not doubled. Children without a
        // sector component are skipped and take no index.
        Sectors.clear();
        for (const auto& child : circle->children())
            if (auto* sector = child->GetComponent<FortuneWheelSector>()) Sectors.emplace_back(sector);
    }
    if (BaseUI* p = popup.Get()) {
        tb::UiEvent show, hide;
        show.Add([this] { OpenSpin(); });
        hide.Add([this] { ClosePopup(); });
        p->eventShow.push_back(std::move(show));
        p->eventHide.push_back(std::move(hide));
    }
}

void FortuneWheelManager::Start() {
    // Meant to run once: each call adds new strip objects and removes none, so a second call would
    // stack another fan on the first.
    LayOutSectors();
    UpdateValueReward();
    RefreshFreeSpin();
}

void FortuneWheelManager::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeLaguage>(this, &FortuneWheelManager::OnLanguageChanged);
    auto bind = [this](const tb::Handle<tb::Button>& handle, void (FortuneWheelManager::*action)()) {
        // OnDisable needs both the handle and the handler's id to take off just this handler.
        // Without that, disabling and enabling the wheel would leave two handlers on one button.
        if (tb::Button* b = handle.Get()) bound_.emplace_back(handle, b->onClick.Add([this, action] { (this->*action)(); }));
    };
    bind(PaidTurnButton, &FortuneWheelManager::TurnWheelButtonClick);
    bind(FreeTurnButton, &FortuneWheelManager::TurnWheelForFree);
    bind(btnClose, &FortuneWheelManager::CloseButton);
    freeTick_ = engine().scheduler().Interval(*this, tb::Until::Inactive, 1.0, [this] { RefreshFreeSpin(); });
}

void FortuneWheelManager::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeLaguage>(this, &FortuneWheelManager::OnLanguageChanged);
    for (auto& [handle, id] : bound_)
        if (tb::Button* b = handle.Get()) b->onClick.Remove(id);
    bound_.clear();
    freeTick_.Dispose();
}

void FortuneWheelManager::CloseButton() {
    if (_isStarted) return;
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
}

// Sector i covers the slice from i to i + 1 sector widths clockwise from
// the top, so a wheel turned to TargetAngle(i) - 20 degrees stands with
// sector i under the pointer. The interface draws boxes, not wedges, so a
// slice is a fan of narrow strips from the centre (2.5 degrees each: their
// square ends stay within a third of a pixel of the rim), with a thin
// divider along its first edge.
void FortuneWheelManager::LayOutSectors() {
    const int n = int(Sectors.size());
    tb::GameObject* circle = Circle.Get();
    if (n == 0 || !circle) return;
    const float step = 360.0f / float(n);
    const float radius = tb::RectOf(*circle).sizeDelta().x * 0.5f;
    // Rounds up so that no strip is wider than kStripDegrees. 8 sectors give 45 / 2.5 = 18 strips;
    // 7 sectors give 20.57, so 21 strips of about 2.45 degrees.
    const int strips = std::max(1, int(std::ceil(step / kStripDegrees)));
    const float stripDegrees = step / float(strips);
    // Neighbouring strips meet at the rim, with one unit added as overlap. At radius 300 and 2.5
    // degrees that is 13.1 + 1 = 14.1.
    const float stripWidth = 2.0f * radius * std::tan(glm::radians(stripDegrees * 0.5f)) + 1.0f;
    auto spoke = [](tb::GameObject& parent, const char* name, float width, float length, float clockwise,
                    const glm::vec4& color) {
        tb::GameObject& o = tb::CreateUiObject(parent, name);
        tb::RectTransform& r = tb::RectOf(o);
        r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // The middle of the bottom edge sits on the parent's centre, so the box turns around the
        // hub and points outwards. Positive angles turn anticlockwise, hence the minus below.
        r.SetPivot({0.5f, 0.0f});
        r.SetAnchoredPosition({0.0f, 0.0f});
        r.SetSizeDelta({width, length});
        o.transform().SetLocalEulerAngles({0.0f, 0.0f, -clockwise});
        auto& image = o.AddComponent<tb::Image>();
        image.color = color;
        image.raycastTarget = false;
    };
    for (int i = 0; i < n; ++i) {
        FortuneWheelSector* sector = Sectors[size_t(i)].Get();
        if (!sector) continue;
        const float first = step * float(i);
        if (tb::GameObject* slice = sector->slice.Get()) {
            for (int k = 0; k < strips; ++k)
                spoke(*slice, "Strip", stripWidth, radius, first + stripDegrees * (float(k) + 0.5f), sector->color);
            spoke(*slice, "Divider", kDividerWidth, radius, first, kDividerColor);
        }
        if (tb::GameObject* label = sector->ValueTextObject.Get()) {
            // Angles run clockwise from the top, so sine gives x and cosine y. In sector 0 of 8
            // the middle is 22.5 degrees; at radius 300 the label lies 216 out, at about (83,
            // 200).
            const float middle = first + step * 0.5f;
            const float r = 2.0f * radius * kLabelRadius;
            tb::RectOf(*label).SetAnchoredPosition({r * std::sin(glm::radians(middle)), r * std::cos(glm::radians(middle))});
            label->transform().SetLocalEulerAngles({0.0f, 0.0f, -middle});
        }
    }
}

// Gold depends on the level, so OpenSpin repeats this on each opening to pick up a level gained
// since the last one.
void FortuneWheelManager::UpdateValueReward() {
    const int level = PlayerPrefSave::LevelCurrent();
    for (const auto& handle : Sectors) {
        const FortuneWheelSector* sector = handle.Get();
        if (!sector) continue;
        if (tb::GameObject* label = sector->ValueTextObject.Get())
            if (auto* text = label->GetComponentInChildren<tb::Text>(true))
                text->text = CurrencyManager::Convert(sector->AmountAt(level));
    }
}

void FortuneWheelManager::RefreshFreeSpin() {
    const int left = FreeSpinSecondsLeft();
    _isFreeTurnAvailable = left == 0;
    if (tb::Text* t = txtFree.Get()) {
        if (_isFreeTurnAvailable) {
            if (LanguageManager::instance) t->text = LanguageManager::instance->GetValueLanguage(LanguageId::Free);
        } else {
            t->text = CurrencyManager::ConvertTime2(left);
        }
    }
    // Reads _isStarted, so callers must set that flag first. The button stays off during a spin
    // even if the wait runs out meanwhile.
    if (tb::Button* b = FreeTurnButton.Get()) b->interactable = _isFreeTurnAvailable && !_isStarted;
}

// Calls come in pairs, off in TurnWheel and on in Finish. Two offs in a row would store the
// already cleared closeOnEscape, and Escape would stay dead after the spin.
void FortuneWheelManager::SetButtonsEnabled(bool enabled) {
    if (tb::Button* b = PaidTurnButton.Get()) b->interactable = enabled;
    if (tb::Button* b = btnClose.Get()) b->interactable = enabled;
    if (BaseUI* p = popup.Get()) {
        if (!enabled) {
            escapeWasAllowed_ = p->closeOnEscape;
            p->closeOnEscape = false;
        } else {
            p->closeOnEscape = escapeWasAllowed_;
        }
    }
    RefreshFreeSpin();
}

void FortuneWheelManager::OpenSpin() {
    UpdateValueReward();
    RefreshFreeSpin();
    if (UIController::instance)
        if (UIMain* hud = UIController::instance->UIMain.Get()) hud->OnOffUIMachine(false);
}

void FortuneWheelManager::ClosePopup() {
    if (UIController::instance)
        if (UIMain* hud = UIController::instance->UIMain.Get()) hud->OnOffUIMachine(true);
}

void FortuneWheelManager::TurnWheelButtonClick() {
    if (_isStarted) return;
    if (AdController* ads = AdController::Instance()) {
        // The wheel may be gone by the time the video ends, so the callback holds a handle instead
        // of a bare pointer.
        tb::Handle<FortuneWheelManager> self(this);
        ads->ShowRewardAd([self](bool isEnded) {
            FortuneWheelManager* wheel = self.Get();
            if (!wheel) return;
            if (!isEnded) {
                if (NotiManager::instance && LanguageManager::instance)
                    NotiManager::instance->ShowNoti(
                        LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
                return;
            }
            // The check on entry may be outdated: a free spin can start while the video runs, and
            // a second TurnWheel would replace its winner before it is paid.
            if (wheel->_isStarted) return;
            wheel->TurnWheel(false);
            PlaySound(kSoundSpin);
        });
    } else {
        tb::Log::Warn("FortuneWheelManager: no ad service, no video to watch");
    }
    PlaySound(kSoundClick);
}

void FortuneWheelManager::TurnWheelForFree() {
    if (_isStarted) return;
    PlaySound(kSoundClick);
    if (FreeSpinSecondsLeft() > 0) return;
    TurnWheel(true);
    PlaySound(kSoundSpin);
}

void FortuneWheelManager::TurnWheel(bool isFree) {
    const int n = int(Sectors.size());
    if (n == 0) {
        tb::Log::Warn("FortuneWheelManager: the wheel has no sectors");
        return;
    }
    _currentLerpRotationTime = 0.0f;
    std::vector<float> weights;
    weights.reserve(size_t(n));
    float total = 0.0f;
    for (const auto& handle : Sectors) {
        const FortuneWheelSector* sector = handle.Get();
        // A dead sector gets weight 0 instead of being left out, so positions in weights keep
        // matching Sectors.
        weights.push_back(sector ? sector->Probability : 0.0f);
        total += weights.back();
    }
    // The total is summed in the same order as in PickSector, so the running sum there reaches any
    // draw up to it. With no weight at all, r = 0 picks the first sector.
    const float r = total > 0.0f ? engine().random().Range(0.0f, total) : 0.0f;
    const int winner = PickSector(weights, r);
    // For winner 2 of 8 this is 135 + 1800 - 20 = 1915 degrees: five turns and 115. That slice
    // spans 90 to 135, so the pointer stands inside it, clear of the edge.
    _finalAngle = TargetAngle(winner, n) + kFullTurns - kStopShort;
    _finalSector = Sectors[size_t(winner)];
    // Has to precede SetButtonsEnabled, which would otherwise leave the free button on when the
    // spin is a paid one.
    _isStarted = true;
    SetButtonsEnabled(false);
    if (isFree) SetNextFreeTime();
}

void FortuneWheelManager::SetNextFreeTime() {
    // Saved first, because RefreshFreeSpin reads the wait back from it. The 600 seconds run from
    // the start of the spin, not from its payout.
    PlayerPrefSave::SetTimeSpinWheel(PlayerPrefSave::NowText());
    _isFreeTurnAvailable = false;
    RefreshFreeSpin();
}

void FortuneWheelManager::Update() {
    if (!_isStarted) return;
    _currentLerpRotationTime += engine().time().deltaTime();
    // A frame rarely ends at exactly four seconds, so Finish sets the precise end angle in place
    // of one more curve step.
    if (_currentLerpRotationTime > kSpinSeconds) {
        Finish();
        return;
    }
    const float e = Smootherstep(_currentLerpRotationTime / kSpinSeconds);
    if (tb::GameObject* circle = Circle.Get())
        circle->transform().SetLocalEulerAngles({0.0f, 0.0f, _startAngle + (_finalAngle - _startAngle) * e});
}

void FortuneWheelManager::Finish() {
    _currentLerpRotationTime = kSpinSeconds;
    // Cleared before the buttons come back, or the refresh inside SetButtonsEnabled would keep the
    // free one off until the next tick.
    _isStarted = false;
    if (tb::GameObject* circle = Circle.Get()) circle->transform().SetLocalEulerAngles({0.0f, 0.0f, _finalAngle});
    SetButtonsEnabled(true);
    // The same position without the full turns, 1915 becoming 115, so the next spin starts where
    // the wheel stands and angles do not grow from spin to spin.
    _startAngle = std::fmod(_finalAngle, 360.0f);
    if (const FortuneWheelSector* sector = _finalSector.Get()) RewardCoins(sector->RewardValue);
}

void FortuneWheelManager::RewardCoins(float awardCoins) {
    // The currency comes from the sector that won and only the base amount from the argument, so
    // nothing is paid before a first spin.
    const FortuneWheelSector* sector = _finalSector.Get();
    if (!sector) return;
    const double amount =
        FortuneWheelSector::ScaledAmount(sector->typeRewardSpin, double(awardCoins), PlayerPrefSave::LevelCurrent());
    if (sector->typeRewardSpin == TypeRewardSpin::Gold) {
        if (UIController::instance) UIController::instance->ChangeGold(amount);
        if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(0, amount, false);
    } else {
        if (UIController::instance) UIController::instance->ChangeGem(amount);
        if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(2, amount, false);
    }
    PlaySound(kSoundReward);
}

// Moves the copied handles from the source's objects to the clone's own. The ids in bound_ belong
// to the source's buttons; if they were kept, OnDisable on the clone would take the source's
// handlers off.
void FortuneWheelManager::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(PaidTurnButton);
    map.Remap(FreeTurnButton);
    map.Remap(txtFree);
    map.Remap(btnClose);
    map.Remap(Circle);
    for (auto& s : Sectors) map.Remap(s);
    map.Remap(_finalSector);
    bound_.clear();
}

// The first callback reads the paths and drops them, the second resolves them. An absent key
// leaves its handle empty, which the methods above check for. Sectors has no key, as Awake gathers
// it from the children of Circle.
void FortuneWheelManager::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"PaidTurnButton", "FreeTurnButton", "txtFree", "btnClose", "Circle"};
    loader.Register<FortuneWheelManager>(
        "FortuneWheelManager",
        [](FortuneWheelManager&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](FortuneWheelManager& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            if (tb::GameObject* o = object("PaidTurnButton")) c.PaidTurnButton = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("FreeTurnButton")) c.FreeTurnButton = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("txtFree")) c.txtFree = o->GetComponent<tb::Text>();
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
            c.Circle = object("Circle");
        });
}
