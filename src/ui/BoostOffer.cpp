/*
 * Carries a press on the watch button to the ad service and its answer on to the subclass's
 * GrantBoost or to a notice. The click handlers live from OnEnable to OnDisable, and the answer
 * comes in through OnAdEnded.
 */
#include "ui/BoostOffer.h"

#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/Button.h"
#include "rewards/AdController.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"

void BoostOffer::Awake() { popup = gameObject().GetComponent<BaseUI>(); }

void BoostOffer::OnEnable() {
    if (tb::Button* b = btnWatch.Get()) {
        // The bound handles keep the buttons that got the handlers, so OnDisable finds them even
        // if the public handles have changed.
        boundWatch_ = btnWatch;
        watchHandler_ = b->onClick.Add([this] { WatchAd(); });
    }
    if (tb::Button* b = btnClose.Get()) {
        boundClose_ = btnClose;
        closeHandler_ = b->onClick.Add([this] { Close(); });
    }
}

void BoostOffer::OnDisable() {
    if (tb::Button* b = boundWatch_.Get()) b->onClick.Remove(watchHandler_);
    if (tb::Button* b = boundClose_.Get()) b->onClick.Remove(closeHandler_);
    boundWatch_.Reset();
    boundClose_.Reset();
}

void BoostOffer::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(btnWatch);
    map.Remap(btnClose);
    // The copy has added no handlers yet, so it must not remove the source's.
    boundWatch_.Reset();
    boundClose_.Reset();
}

void BoostOffer::WatchAd() {
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundWatch);
    AdController* ads = AdController::Instance();
    if (!ads) {
        tb::Log::Warn("{}: no ad service, no video to watch", TypeName());
        return;
    }
    // The answer may come after this popup is gone (the game ended meanwhile).
    tb::Handle<BoostOffer> self(this);
    ads->ShowRewardAd([self](bool isEnded) {
        // If the popup no longer exists the answer is dropped, with neither boost nor notice.
        if (BoostOffer* offer = self.Get()) offer->OnAdEnded(isEnded);
    });
}

void BoostOffer::OnAdEnded(bool isEnded) {
    if (isEnded) {
        GrantBoost();
        return;
    }
    // The notice needs both managers; without either one, an unfinished video ends silently.
    if (NotiManager::instance && LanguageManager::instance)
        NotiManager::instance->ShowNoti(LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
}

void BoostOffer::Close() {
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
}
