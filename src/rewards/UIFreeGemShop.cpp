/*
 * Pays gems in two ways, a small sum for each finished video and a larger claim once enough videos
 * are counted. The count lives in AdController; this page reads it afresh and keeps no copy, so
 * ShowProgress has to follow whatever changes it. While the popup is open, an interval pulses the
 * objects in tfAnim in turn.
 */
#include "rewards/UIFreeGemShop.h"

#include <algorithm>

#include "core/data/Language.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/AdController.h"
#include "rewards/RewardPulse.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

namespace {

void PlaySound(int id) {
    if (AudioManager::instance) AudioManager::instance->PlaySound(id);
}

}  // namespace

std::string UIFreeGemShop::RewardText(int count) {
    // Videos beyond the goal still show as a full count, and a negative count shows as 0.
    const int shown = std::clamp(count, 0, kVideosForClaim);
    return std::to_string(shown) + " / " + std::to_string(kVideosForClaim);
}

void UIFreeGemShop::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
    if (BaseUI* p = popup.Get()) {
        tb::UiEvent show, hide;
        // The page hooks the popup's own events, so whoever shows it, such as the display's shop
        // button or the other page's tab, gets fresh progress and the pulse.
        show.Add([this] {
            OnOpen();
            OnOpenPopup();
        });
        hide.Add([this] { OnClosePopup(); });
        p->eventShow.push_back(std::move(show));
        p->eventHide.push_back(std::move(hide));
    }
}

void UIFreeGemShop::OnEnable() {
    auto bind = [this](const tb::Handle<tb::Button>& handle, std::function<void()> action) {
        // The stored id lets OnDisable remove exactly this handler; otherwise a page enabled twice
        // would pay twice for one click.
        if (tb::Button* b = handle.Get()) bound_.emplace_back(handle, b->onClick.Add(std::move(action)));
    };
    bind(rewardButton, [this] { GetWard(); });
    bind(btnWatch, [this] { WatchAd(); });
    bind(btnClose, [this] {
        if (BaseUI* p = popup.Get()) p->HidePopup(true);
    });
    // Reads otherPage at the click and not here, so the link may be set after the page is enabled.
    bind(btnTab, [this] { SwitchPage(popup, otherPage); });
    ShowProgress();
}

void UIFreeGemShop::OnDisable() {
    for (auto& [handle, handler] : bound_)
        if (tb::Button* b = handle.Get()) b->onClick.Remove(handler);
    bound_.clear();
    // Stops the pulse too when the page is disabled without a hide event.
    disposable.Dispose();
}

void UIFreeGemShop::ShowProgress() {
    const int count = AdController::LoadAllAdCount();
    // Button and text come from the same reading of the count, so they cannot disagree.
    if (tb::Button* b = rewardButton.Get()) b->interactable = count >= kVideosForClaim;
    if (tb::Text* t = textRewardText.Get()) t->text = RewardText(count);
}

void UIFreeGemShop::OnOpen() { ShowProgress(); }

void UIFreeGemShop::WatchAd() {
    PlaySound(kSoundClick);
    AdController* ads = AdController::Instance();
    if (!ads) {
        tb::Log::Warn("UIFreeGemShop: no ad service, no video to watch");
        return;
    }
    // The page may be destroyed while the video plays; the callback then finds an empty handle and
    // returns without paying.
    tb::Handle<UIFreeGemShop> self(this);
    ads->ShowRewardAd([self](bool isEnded) {
        UIFreeGemShop* shop = self.Get();
        if (!shop) return;
        if (!isEnded) {
            if (NotiManager::instance && LanguageManager::instance)
                NotiManager::instance->ShowNoti(
                    LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
            return;
        }
        // The count already holds this video.
        shop->ShowProgress();
        if (UIController::instance) UIController::instance->ChangeGem(kGemsPerVideo);
        if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(2, kGemsPerVideo, false);
        PlaySound(kSoundGems);
    });
}

void UIFreeGemShop::GetWard() {
    PlaySound(kSoundClick);
    // The button is off below six videos; the claim itself checks too, so
    // no other way in can pay it early.
    if (AdController::LoadAllAdCount() < kVideosForClaim) {
        // Brings a button that was still on back in line with the count.
        ShowProgress();
        return;
    }
    if (UIController::instance) UIController::instance->ChangeGem(kGemsClaim);
    if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(2, kGemsClaim, false);
    PlaySound(kSoundGems);
    // The count is reset before the refresh, so the claim button goes off at once and a second
    // click cannot claim the same videos again.
    AdController::ResetAllAdCount();
    ShowProgress();
}

void UIFreeGemShop::OnOpenPopup() {
    // Ends an interval left from an earlier opening, so two never run together and double the
    // pulse.
    disposable.Dispose();
    if (tfAnim.empty()) return;
    disposable = engine().scheduler().Interval(*this, tb::Until::Inactive, kRewardPulseSeconds, [this] {
        if (tfAnim.empty()) return;
        // Keeps the index valid before it is used on the list. With two objects it runs 0, 1, 0,
        // 1.
        id = std::clamp(id, 0, int(tfAnim.size()) - 1);
        PulseOnce(tfAnim[size_t(id)], [self = tb::Handle<UIFreeGemShop>(this)] {
            // Moves on when the shrink begins, half a second into the pulse and well before the
            // next tick at 3.5 seconds. The handle covers a page destroyed in between.
            if (UIFreeGemShop* s = self.Get()) s->id = (s->id + 1) % int(s->tfAnim.size());
        });
    });
}

void UIFreeGemShop::OnClosePopup() { disposable.Dispose(); }

// Points the copied handles at the clone's own objects. bound_ is emptied because its entries name
// the source's buttons and handlers, which the clone must not remove.
void UIFreeGemShop::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(rewardButton);
    map.Remap(btnWatch);
    map.Remap(btnClose);
    map.Remap(textRewardText);
    map.Remap(btnTab);
    map.Remap(otherPage);
    for (auto& o : tfAnim) map.Remap(o);
    bound_.clear();
}

void UIFreeGemShop::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"rewardButton", "btnWatch", "btnClose", "textRewardText", "btnTab", "tfAnim0", "tfAnim1"};
    loader.Register<UIFreeGemShop>(
        "UIFreeGemShop",
        [](UIFreeGemShop&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UIFreeGemShop& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            if (tb::GameObject* o = object("rewardButton")) c.rewardButton = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("btnWatch")) c.btnWatch = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("textRewardText")) c.textRewardText = o->GetComponent<tb::Text>();
            if (tb::GameObject* o = object("btnTab")) c.btnTab = o->GetComponent<tb::Button>();
            // Objects are added in key order, which is the order of the pulses. Absent ones are
            // skipped, so the list may hold none, one or two.
            for (const char* k : {"tfAnim0", "tfAnim1"})
                if (tb::GameObject* o = object(k)) c.tfAnim.emplace_back(o);
        });
}
