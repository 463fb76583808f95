/*
 * Shows a notice with two tweens: one moves the panel, or the label when there is no panel,
 * between two points, and the other fades both together. isShowNoti goes up when a notice starts
 * and down when the movement ends; a notice arriving in between swaps the text and restarts
 * nothing.
 */
#include "ui/NotiManager.h"

#include "platform/scene/CloneMap.h"
#include "platform/scene/SingleInstance.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

NotiManager* NotiManager::instance = nullptr;

void NotiManager::Awake() {
    // Must be read before SetLabelAlpha(0) overwrites it, or the panel's full opacity would be
    // kept as 0 and it would never show.
    if (tb::Image* p = panel.Get()) panelAlpha_ = p->color.a;
    // Nothing shows until the first notice.
    SetLabelAlpha(0.0f);
}

void NotiManager::Start() { tb::ClaimInstance(instance, *this); }

void NotiManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void NotiManager::OnCloned(const tb::CloneMap& map) {
    map.Remap(txtDes);
    map.Remap(posFrom);
    map.Remap(posTo);
    map.Remap(panel);
}

tb::GameObject* NotiManager::Mover() const {
    if (tb::Image* p = panel.Get()) return &p->gameObject();
    if (tb::Text* t = txtDes.Get()) return &t->gameObject();
    return nullptr;
}

void NotiManager::SetLabelAlpha(float alpha) {
    if (tb::Text* label = txtDes.Get()) label->color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
    // A panel with its own alpha of 0.8 is at 0.4 when the label is at 0.5.
    if (tb::Image* p = panel.Get()) p->color.a = panelAlpha_ * alpha;
}

void NotiManager::ShowNoti(const std::string& _noti) {
    tb::Text* label = txtDes.Get();
    if (!label) return;
    label->text = _noti;
    if (isShowNoti) return;  // the running drift and fade carry the new text

    isShowNoti = true;
    SetLabelAlpha(1.0f);
    tb::GameObject* mover = Mover();
    tb::GameObject* from = posFrom.Get();
    tb::GameObject* to = posTo.Get();
    if (!mover || !from || !to) {
        // Left set, the flag would make each later notice change the text and return without
        // drifting.
        isShowNoti = false;
        return;
    }
    tb::RectTransform& rect = tb::RectOf(*mover);
    tb::KillTweensOf(rect);
    tb::KillTweensOf(*label);
    rect.SetCanvasPosition(tb::RectOf(*from).CanvasPosition());
    tb::TweenVec2(rect, &tb::RectTransform::CanvasPosition, &tb::RectTransform::SetCanvasPosition,
                  tb::RectOf(*to).CanvasPosition(), kDriftSeconds)
        .OnComplete([this] { isShowNoti = false; });
    // The fade ends at 1.0 + 0.4 = 1.4 s, just before the drift's 1.5 s, so the label is already
    // invisible when the next notice may start.
    tb::TweenFloat(
        *label, [](tb::Text& t) { return t.color.a; }, [this](float a) { SetLabelAlpha(a); }, 0.0f, kFadeSeconds)
        .SetDelay(kFadeDelay);
}
