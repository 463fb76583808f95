/*
 * Replays a rising, fading text each time its object is enabled. SetTotal changes only the string,
 * while OnEnable restarts the whole motion, whose end disables the object.
 */
#include "effects/FxTxtCountFly.h"

#include "effects/ProjectedText.h"
#include "platform/scene/CloneMap.h"
#include "platform/tween/Tweens.h"

void FxTxtCountFly::Awake() {
    if (!txtCount && gameObject().childCount() > 0)
        txtCount = gameObject().GetChild(0)->GetComponent<ProjectedText>();
}

void FxTxtCountFly::OnCloned(const tb::CloneMap& map) { map.Remap(txtCount); }

void FxTxtCountFly::SetTotal(int i) {
    if (ProjectedText* t = txtCount.Get()) t->text = "+" + std::to_string(i);
}

void FxTxtCountFly::OnEnable() {
    ProjectedText* t = txtCount.Get();
    if (!t) return;
    tb::Transform& tf = t->transform();
    // Tweens left from an earlier showing would fight the new ones, and the last fade left the
    // text transparent, so both are cleared first.
    tb::KillTweensOf(tf);
    tb::KillTweensOf(*t);
    tf.SetLocalPosition(glm::vec3(0.0f));
    t->SetColor(glm::vec4(1.0f));
    tb::GameObject* self = &gameObject();
    tb::TweenLocalMoveY(tf, posY, kRiseSeconds).SetEase(tb::Ease::Linear).OnComplete([self] { self->SetActive(false); });
    // The 0.5 s delay plus the 0.5 s fade ends together with the rise.
    tb::TweenVec4(*t, &ProjectedText::GetColor, &ProjectedText::SetColor, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), 0.5f)
        .SetDelay(0.5f);
    // A quick pop so the number reads as it appears.
    tb::TweenScale(tf, 1.0f, 0.25f).From(glm::vec3(0.4f)).SetEase(tb::Ease::OutBack);
}
