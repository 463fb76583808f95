#include "rewards/UIRewardGem.h"

#include "core/EventDispatcher.h"
#include "core/data/Language.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "platform/ui/UiSystem.h"
#include "rewards/AdController.h"
#include "rewards/AdOverlay.h"
#include "rewards/ChestManager.h"
#include "rewards/RewardPulse.h"
#include "ui/BaseUI.h"
#include "ui/CanvasHelper.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void UIRewardGem::Listen(bool on) {
    if (on) {
        EventDispatcher::Instance().RegisterListener<EventID::OnRewardGem>(this, &UIRewardGem::OnRewardGem);
        EventDispatcher::Instance().RegisterListener<EventID::OnHideRewardGem>(this, &UIRewardGem::OnHideRewardGem);
    } else {
        EventDispatcherExtension::RemoveListener<EventID::OnRewardGem>(this, &UIRewardGem::OnRewardGem);
        EventDispatcherExtension::RemoveListener<EventID::OnHideRewardGem>(this, &UIRewardGem::OnHideRewardGem);
    }
}

void UIRewardGem::OnRewardGem(tb::Transform* chest) {
    if (chest) targetFx = &chest->gameObject();
    else targetFx.Reset();
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
}

void UIRewardGem::OnHideRewardGem(tb::Transform*) {
    if (BaseUI* p = popup.Get())
        if (p->IsShown()) p->HidePopup(true);
}

void UIRewardGem::OnOpenPopup() {
    if (tb::Text* t = txtGem.Get()) t->text = std::to_string(gem);
    disposable.Dispose();
    disposable = engine().scheduler().Interval(*this, tb::Until::Inactive, kRewardPulseSeconds,
                                               [this] { PulseOnce(btnAds); });
}

void UIRewardGem::OnClosePopup() { disposable.Dispose(); }

void UIRewardGem::Update() {
    const tb::CanvasGroup* group = canvasGroup.Get();
    if (!group || group->alpha <= 0.0f) return;
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    // Under a video the key belongs to the video.
    if (input && input->GetKeyDown(tb::Key::Space) && !AdOverlay::VideoOnScreen(engine())) ButtonAds();
}

void UIRewardGem::ButtonAds() {
    AdController* ads = AdController::Instance();
    if (!ads) {
        tb::Log::Warn("UIRewardGem: no ad service, no video to watch");
        return;
    }
    tb::Handle<UIRewardGem> self(this);
    ads->ShowRewardAd([self](bool isEnded) {
        if (UIRewardGem* offer = self.Get()) offer->OnAdEnded(isEnded);
    });
}

void UIRewardGem::OnAdEnded(bool isEnded) {
    if (!isEnded) {
        if (NotiManager::instance && LanguageManager::instance)
            NotiManager::instance->ShowNoti(LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
        return;
    }
    if (UIController::instance) UIController::instance->ChangeGem(gem);
    if (EffectManager::instance)
        if (tb::GameObject* from = targetFx.Get())
            for (int i = 0; i < gem; ++i) EffectManager::instance->SpawnFxGem(*from);
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
    if (ChestManager::instance) ChestManager::instance->HideChest(0.0f);
}

void UIRewardGem::OnCloned(const tb::CloneMap& map) {
    RemapShared(map);
    map.Remap(txtGem);
    map.Remap(targetFx);
}

void UIRewardGem::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"btnAds", "btnClose", "txtGem", "key"};
    loader.Register<UIRewardGem>(
        "UIRewardGem",
        [](UIRewardGem&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UIRewardGem& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            c.btnAds = object("btnAds");
            c.key = object("key");
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("txtGem")) c.txtGem = o->GetComponent<tb::Text>();
        });
}
