#include "ui/UILoading.h"

#include <fmt/format.h>

#include "core/EventDispatcher.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/time/Routine.h"
#include "platform/tween/Tweens.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void UILoading::Awake() {
    if (tb::GameObject* l = logo.Get()) originScaleLogo = l->transform().localScale();
}

void UILoading::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnShowLoading>(this, &UILoading::OnShowLoading);
}

void UILoading::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnShowLoading>(this, &UILoading::OnShowLoading);
}

void UILoading::OnCloned(const tb::CloneMap& map) { map.Remap(logo); }

void UILoading::OnShowLoading(const MessageUILoading& message) {
    if (!message.isShow) {
        loadComplete = true;
        return;
    }
    ShowPopup();
    StartCoroutine(Progress());
    disposable.Dispose();
    disposable = engine().scheduler().Interval(1.5, [this] { PulseLogo(); });
    disposable.AddToActive(*this);
}

tb::Routine UILoading::Progress() {
    loadComplete = false;
    valueLoad = 0.0f;
    for (int step = 0; step < 100; ++step) {
        co_await tb::WaitSeconds(0.001);
        valueLoad += 1.0f;
        txtProgress = fmt::format("{}%", valueLoad);
        imgFill = valueLoad / 100.0f;
    }
    co_await tb::WaitUntil([this] { return loadComplete; });
    HidePopup();
    EventDispatcher::Instance().PostEvent<EventID::OnAnimationEndLoading>();
    disposable.Dispose();
}

void UILoading::ShowPopup() { popupShown = true; }
void UILoading::HidePopup() { popupShown = false; }

void UILoading::PulseLogo() {
    tb::GameObject* l = logo.Get();
    if (!l) return;
    tb::Transform& t = l->transform();
    const glm::vec3 rest = originScaleLogo;
    tb::KillTweensOf(t);
    tb::TweenScale(t, rest * 1.2f, 0.5f).SetEase(tb::Ease::OutBounce).OnComplete([&t, rest] {
        tb::TweenScale(t, rest, 0.5f);
    });
}
