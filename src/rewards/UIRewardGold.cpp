#include "rewards/UIRewardGold.h"

#include "core/CurrencyManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "platform/ui/UiSystem.h"
#include "rewards/AdController.h"
#include "rewards/AdOverlay.h"
#include "ui/BaseUI.h"
#include "ui/CanvasHelper.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void UIRewardGold::Listen(bool on) {
    if (on) {
        EventDispatcher::Instance().RegisterListener<EventID::OnRewardGold>(this, &UIRewardGold::OnRewardGold);
        EventDispatcher::Instance().RegisterListener<EventID::OnHideRewardGold>(this, &UIRewardGold::OnHideRewardGold);
    } else {
        EventDispatcherExtension::RemoveListener<EventID::OnRewardGold>(this, &UIRewardGold::OnRewardGold);
        EventDispatcherExtension::RemoveListener<EventID::OnHideRewardGold>(this, &UIRewardGold::OnHideRewardGold);
    }
}

void UIRewardGold::OnRewardGold() {
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
}

void UIRewardGold::OnHideRewardGold() {
    if (BaseUI* p = popup.Get())
        if (p->IsShown()) p->HidePopup(true);
}

void UIRewardGold::OnOpenPopup() {
    gold = float(PlayerPrefSave::LevelCurrent() * int(kGoldPerLevel));
    if (tb::Text* t = txtGold.Get()) t->text = CurrencyManager::Convert(gold);
    disposable.Dispose();
    disposable = engine().scheduler().Interval(*this, tb::Until::Inactive, kPulseSeconds, [this] { Pulse(); });
}

void UIRewardGold::OnClosePopup() { disposable.Dispose(); }

void UIRewardGold::Pulse() {
    tb::GameObject* b = btnAds.Get();
    if (!b) return;
    tb::Transform& t = b->transform();
    tb::TweenScale(t, 1.1f, 0.5f).SetEase(tb::Ease::OutBounce).OnComplete([h = btnAds] {
        if (tb::GameObject* o = h.Get()) tb::TweenScale(o->transform(), 1.0f, 0.5f);
    });
}

void UIRewardGold::Update() {
    const tb::CanvasGroup* group = canvasGroup.Get();
    if (!group || group->alpha <= 0.0f) return;
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    // Under a video the key belongs to the video.
    if (input && input->GetKeyDown(tb::Key::Space) && !AdOverlay::VideoOnScreen(engine())) ButtonAds();
}

void UIRewardGold::ButtonAds() {
    AdController* ads = AdController::Instance();
    if (!ads) {
        tb::Log::Warn("UIRewardGold: no ad service, no video to watch");
        return;
    }
    // The answer may come after the popup is gone (the farm was left meanwhile).
    tb::Handle<UIRewardGold> self(this);
    ads->ShowRewardAd([self](bool isEnded) {
        if (UIRewardGold* offer = self.Get()) offer->OnAdEnded(isEnded);
    });
}

void UIRewardGold::OnAdEnded(bool isEnded) {
    if (!isEnded) {
        if (NotiManager::instance && LanguageManager::instance)
            NotiManager::instance->ShowNoti(LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
        return;
    }
    if (UIController::instance) UIController::instance->ChangeGold(gold);
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
    if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(0, gold, false);
}

void UIRewardGold::OnCloned(const tb::CloneMap& map) {
    RemapShared(map);
    map.Remap(txtGold);
}

void UIRewardGold::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"btnAds", "btnClose", "txtGold", "key"};
    loader.Register<UIRewardGold>(
        "UIRewardGold",
        [](UIRewardGold&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UIRewardGold& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            c.btnAds = object("btnAds");
            c.key = object("key");
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("txtGold")) c.txtGold = o->GetComponent<tb::Text>();
        });
}
