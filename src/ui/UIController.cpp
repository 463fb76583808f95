/*
 * Changes the saved gold, gems and stock, then posts the matching event, so listeners that read
 * the save back find the new value. Spending passes through CanSpend and then the same Change call
 * with the amount negated. Each frame it also watches for Escape, offering the key first to a
 * video and then to the newest popup. Pausing and quitting stamp the exit time.
 */
#include "ui/UIController.h"

#include <cmath>

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SingleInstance.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "rewards/AdOverlay.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"

using Observer::EventDispatcher;
using Observer::EventID;

UIController* UIController::instance = nullptr;

void UIController::Awake() {
    if (!tb::ClaimInstance(instance, *this)) return;
    if (!canvas) canvas = gameObject().GetComponent<tb::Canvas>();
}

void UIController::Start() {
    // Zero changes make the heads-up display draw its first values; the
    // stock key of product 0 springs into being here.
    PlayerPrefSave::ChangeTotalProduct(0, 0);
    EventDispatcher::Instance().PostEvent<EventID::OnChangeProduct>();
    ChangeGold(0);
    // The callback captures this, so the timer is tied to the component's life and cannot fire
    // after it is destroyed.
    engine().scheduler().Timer(*this, tb::Until::Destroyed, 1.0, [this] { ChangeGem(0); });
}

void UIController::Update() {
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    if (!input || !input->GetKeyDown(tb::Key::Escape)) return;
    // A video on screen takes the key: it presses the video's close button.
    if (AdOverlay::PressBack(engine())) return;
    BaseUI* newest = NewestEscapePopup(engine());
    if (newest) newest->HidePopup(true);
}

// Walks the popups of the loaded scenes and keeps the one with the highest showFrame. The >= lets
// the later one in the walk win a tie: with frames 12, 30 and 30 the third is taken. A popup
// marked as shown under an inactive parent is passed over.
BaseUI* UIController::NewestEscapePopup(tb::Engine& engine) {
    BaseUI* newest = nullptr;
    std::vector<BaseUI*> popups;
    for (const auto& scene : engine.scenes().loadedScenes())
        for (const auto& root : scene->roots()) {
            popups.clear();
            root->GetComponentsInChildren<BaseUI>(popups);
            for (BaseUI* p : popups)
                if (p->closeOnEscape && p->IsShown() && p->gameObject().activeInHierarchy() &&
                    (!newest || p->showFrame() >= newest->showFrame()))
                    newest = p;
        }
    return newest;
}

void UIController::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void UIController::OnCloned(const tb::CloneMap& map) { map.Remap(canvas); }

// A balance of 30 changed by -50 is saved as 0. The post stands outside the test because Start
// uses a change of 0 to get the first draw.
void UIController::ChangeGold(double _GoldChange) {
    if (_GoldChange != 0.0) {
        const double gold = PlayerPrefSave::Gold() + _GoldChange;
        PlayerPrefSave::SetGold(gold < 0.0 ? 0.0 : gold);
    }
    EventDispatcher::Instance().PostEvent<EventID::OnChangeGold>();
}

void UIController::ChangeGem(double _GemChange) {
    if (_GemChange != 0.0) {
        const double gem = PlayerPrefSave::Gem() + _GemChange;
        PlayerPrefSave::SetGem(gem < 0.0 ? 0.0 : gem);
    }
    EventDispatcher::Instance().PostEvent<EventID::OnChangeGem>();
}

namespace {

// Whether `amount` may be taken from `balance`; shows the notice when it may not.
bool CanSpend(const char* what, double amount, double balance, int noticeText) {
    // Tested before the balance: a negative price would pass the comparison below, and a NaN would
    // fail it and show the player a shortfall notice.
    if (!std::isfinite(amount) || amount < 0.0) {
        tb::Log::Error("refused a spend of {} {}: not a price", amount, what);
        return false;
    }
    if (balance >= amount) return true;
    if (NotiManager::instance)
        NotiManager::instance->ShowNoti(
            LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(noticeText) : std::string());
    return false;
}

}  // namespace

// The clamp in ChangeGold has no effect here, since CanSpend has already established that the
// balance covers the amount; paying 10 from 10 leaves 0.
bool UIController::TrySpendGold(double amount) {
    if (!CanSpend("gold", amount, PlayerPrefSave::Gold(), kTextNoGold)) return false;
    if (amount > 0.0) ChangeGold(-amount);
    return true;
}

bool UIController::TrySpendGem(double amount) {
    if (!CanSpend("gems", amount, PlayerPrefSave::Gem(), kTextNoGems)) return false;
    if (amount > 0.0) ChangeGem(-amount);
    return true;
}

void UIController::ChangeProduct(int _idProduct, int _countChange) {
    PlayerPrefSave::ChangeTotalProduct(_idProduct, _countChange);
    EventDispatcher::Instance().PostEvent<EventID::OnChangeProduct>();
}

void UIController::SaveTimeExit() { PlayerPrefSave::SetTimeExit(PlayerPrefSave::NowText()); }

void UIController::OnApplicationPause(bool paused) {
    // Coming back writes nothing: the moment of leaving is what counts.
    if (paused) SaveTimeExit();
}

// A quit that follows a pause stamps again, so the later moment stands.
void UIController::OnApplicationQuit() { SaveTimeExit(); }
