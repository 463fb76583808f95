#include "rewards/VideoOffer.h"

#include "platform/scene/CloneMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/BaseUI.h"
#include "ui/CanvasHelper.h"

void VideoOffer::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<tb::CanvasGroup>();
    if (BaseUI* p = popup.Get()) {
        tb::UiEvent show, hide;
        show.Add([this] { OnOpenPopup(); });
        hide.Add([this] { OnClosePopup(); });
        p->eventShow.push_back(std::move(show));
        p->eventHide.push_back(std::move(hide));
    }
}

void VideoOffer::Start() {
    if (tb::GameObject* k = key.Get()) k->SetActive(CanvasHelper::IsPC());
}

void VideoOffer::OnEnable() {
    Listen(true);
    if (tb::GameObject* b = btnAds.Get())
        if (auto* button = b->GetComponent<tb::Button>()) {
            boundAds_ = button;
            adsHandler_ = button->onClick.Add([this] { ButtonAds(); });
        }
    if (tb::Button* b = btnClose.Get()) {
        boundClose_ = btnClose;
        closeHandler_ = b->onClick.Add([this] {
            if (BaseUI* p = popup.Get()) p->HidePopup(true);
        });
    }
}

void VideoOffer::OnDisable() {
    Listen(false);
    if (tb::Button* b = boundAds_.Get()) b->onClick.Remove(adsHandler_);
    if (tb::Button* b = boundClose_.Get()) b->onClick.Remove(closeHandler_);
    boundAds_.Reset();
    boundClose_.Reset();
    disposable.Dispose();
}

void VideoOffer::RemapShared(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(btnAds);
    map.Remap(btnClose);
    map.Remap(key);
    map.Remap(canvasGroup);
    boundAds_.Reset();
    boundClose_.Reset();
}
