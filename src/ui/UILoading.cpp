/*
 * Runs the loading popup from two OnShowLoading messages: one with isShow set opens it and starts
 * Progress, one without it only raises loadComplete. Progress fills the bar, waits for that flag,
 * hides the popup and posts OnAnimationEndLoading.
 */
#include "ui/UILoading.h"

#include <fmt/format.h>

#include "core/EventDispatcher.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/time/Routine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/BaseUI.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void UILoading::Awake() {
    // Taken before the first pulse changes the scale; each pulse returns to this value.
    if (tb::GameObject* l = logo.Get()) originScaleLogo = l->transform().localScale();
    popup = gameObject().GetComponent<BaseUI>();
    if (BaseUI* p = popup.Get()) popupShown = p->isShow;
}

void UILoading::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnShowLoading>(this, &UILoading::OnShowLoading);
}

void UILoading::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnShowLoading>(this, &UILoading::OnShowLoading);
}

void UILoading::OnCloned(const tb::CloneMap& map) {
    map.Remap(logo);
    map.Remap(labelProgress);
    map.Remap(barFill);
}

void UILoading::OnShowLoading(const MessageUILoading& message) {
    if (!message.isShow) {
        loadComplete = true;
        return;
    }
    ShowPopup();
    StartCoroutine(Progress());
    // The previous timer is dropped first, so showing the popup again leaves one pulse timer
    // running, not two.
    disposable.Dispose();
    disposable = engine().scheduler().Interval(*this, tb::Until::Inactive, 1.5, [this] { PulseLogo(); });
}

tb::Routine UILoading::Progress() {
    // Lowered at the start of each run, so a finish left over from the last load cannot close this
    // one.
    loadComplete = false;
    valueLoad = 0.0f;
    // A second load starts from an empty bar, not from the last one's 100%.
    txtProgress = "0%";
    imgFill = 0.0f;
    ShowProgress();
    for (int step = 0; step < 100; ++step) {
        co_await tb::WaitSeconds(0.001);
        // After 37 steps the label reads 37% and the fill is 0.37. Adding 1 is exact in a float at
        // this size, so the last step gives exactly 100.
        valueLoad += 1.0f;
        txtProgress = fmt::format("{}%", valueLoad);
        imgFill = valueLoad / 100.0f;
        ShowProgress();
    }
    // The full bar is drawn for at least one frame, even when the load was
    // already over: closing in the frame that reached 100% would never show it.
    co_await tb::NextFrame();
    co_await tb::WaitUntil([this] { return loadComplete; });
    // Hidden before the post, so listeners run once the popup has been told to close.
    HidePopup();
    EventDispatcher::Instance().PostEvent<EventID::OnAnimationEndLoading>();
    disposable.Dispose();
}

void UILoading::ShowPopup() {
    popupShown = true;
    if (BaseUI* p = popup.Get()) p->ShowPopup(false);
}

void UILoading::HidePopup() {
    popupShown = false;
    if (BaseUI* p = popup.Get()) p->HidePopup(false);
}

void UILoading::ShowProgress() {
    if (tb::Text* label = labelProgress.Get()) label->text = txtProgress;
    if (tb::Image* fill = barFill.Get()) fill->fillAmount = imgFill;
}

void UILoading::PulseLogo() {
    tb::GameObject* l = logo.Get();
    if (!l) return;
    tb::Transform& t = l->transform();
    const glm::vec3 rest = originScaleLogo;
    // Growing and shrinking take 0.5 s each, which fits in the 1.5 s interval; the kill keeps a
    // late pulse from pulling on the same scale.
    tb::KillTweensOf(t);
    tb::TweenScale(t, rest * 1.2f, 0.5f).SetEase(tb::Ease::OutBounce).OnComplete([&t, rest] {
        tb::TweenScale(t, rest, 0.5f);
    });
}
