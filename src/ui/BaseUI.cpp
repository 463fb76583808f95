/*
 * Shows and hides a panel through its CanvasGroup, leaving the object itself active. Awake finds
 * or adds the group and records the popup body's scale, then Start makes the first show or hide.
 * ShowPopup and HidePopup switch the state and input at once and leave only opacity, scale and
 * slide to tweens.
 */
#include "ui/BaseUI.h"

#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/AudioManager.h"

void BaseUI::Awake() {
    tb::CanvasGroup* group = gameObject().GetComponent<tb::CanvasGroup>();
    if (!group) group = &gameObject().AddComponent<tb::CanvasGroup>();
    canvasGroup = group;
    // Read before Start can call ShowPopup, which sets the body's scale to zero; this is the size
    // it grows back to.
    if (tb::GameObject* body = PopupShow.Get()) originScalePopup = body->transform().localScale();
}

void BaseUI::Start() {
    if (isShow) {
        ShowPopup(false);
    } else {
        // A panel that starts hidden goes through a full hide: it fades out, runs eventHide and,
        // with soundClose set, plays the close sound.
        HidePopup(true);
    }
}

void BaseUI::OnCloned(const tb::CloneMap& map) {
    map.Remap(PopupShow);
    map.Remap(popupSlide);
    map.Remap(canvasGroup);
}

void BaseUI::FadeTo(float alpha, bool smooth) {
    tb::CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    // A fade still running the other way must not undo this change.
    tb::KillTweensOf(*group);
    if (!smooth) {
        group->alpha = alpha;
        return;
    }
    tb::TweenFloat(
        *group, [](tb::CanvasGroup& g) { return g.alpha; }, [](tb::CanvasGroup& g, float a) { g.alpha = a; }, alpha,
        kFadeSeconds);
}

void BaseUI::ShowPopup(bool smooth) {
    shown_ = true;
    showFrame_ = engine().time().frameCount();
    if (tb::CanvasGroup* group = canvasGroup.Get()) {
        group->interactable = true;
        group->blocksRaycasts = true;
    }
    FadeTo(1.0f, smooth);
    for (const tb::UiEvent& e : eventShow)
        if (!e.Empty()) e.Invoke();
    if (isAutoHide) {
        // The two seconds count from the latest show: shown at 0 s and again at 1.5 s, the panel
        // hides at 3.5 s.
        autoHideRoutine.Dispose();
        autoHideRoutine =
            engine().scheduler().Timer(*this, tb::Until::Inactive, kAutoHideSeconds, [this] { HidePopup(true); });
    }
    if (soundOpen && AudioManager::instance) AudioManager::instance->PlaySound(kSoundOpen);
    if (tb::GameObject* body = PopupShow.Get()) {
        tb::Transform& t = body->transform();
        tb::KillTweensOf(t);
        t.SetLocalScale(glm::vec3(0.0f));
        tb::TweenScale(t, originScalePopup, 0.5f).SetEase(tb::Ease::OutElastic);
    }
    if (tb::GameObject* slide = popupSlide.Get()) {
        tb::RectTransform& rect = tb::RectOf(*slide);
        tb::KillTweensOf(rect);
        // Only y slides. The setter reads x afresh at each step, so a change of x during the slide
        // is kept.
        rect.SetAnchoredPosition({rect.anchoredPosition().x, fromY});
        tb::TweenFloat(
            rect, [](tb::RectTransform& r) { return r.anchoredPosition().y; },
            [](tb::RectTransform& r, float y) { r.SetAnchoredPosition({r.anchoredPosition().x, y}); }, toY, 0.5f);
    }
}

void BaseUI::HidePopup(bool smooth) {
    shown_ = false;
    if (tb::CanvasGroup* group = canvasGroup.Get()) {
        // Input goes off before the fade starts, so a panel still fading out takes no clicks.
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    FadeTo(0.0f, smooth);
    for (const tb::UiEvent& e : eventHide)
        if (!e.Empty()) e.Invoke();
    if (soundClose && AudioManager::instance) AudioManager::instance->PlaySound(kSoundClose);
}
