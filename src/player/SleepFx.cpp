/*
 * Floats letters on a canvas over a moving world point, started by an animator event. Puff takes a
 * finished letter from letters_ or makes a new one, LateUpdate ages the live ones, and Place works
 * out position, size and fade from the letter's age and the object's current position. Labels are
 * only hidden when they finish or the effect is disabled; OnDestroy is what removes them.
 */
#include "player/SleepFx.h"

#include <algorithm>

#include "effects/ProjectedText.h"
#include "platform/anim/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

tb::Animator* SleepFx::FindAnimator() {
    if (tb::Animator* a = animator.Get()) return a;
    // The search starts at the parent, so an animator on this object itself is not found; the hit
    // is stored for the next call.
    for (tb::GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* a = g->GetComponent<tb::Animator>()) {
            animator = a;
            return a;
        }
    return nullptr;
}

void SleepFx::OnEnable() {
    if (tb::Animator* a = FindAnimator()) {
        // The id in listener_ is removed from this animator, even if the animator field is pointed
        // elsewhere before OnDisable.
        listening_ = a;
        listener_ = a->AddEventListener("zzz", [this](std::string_view) { Puff(); });
    }
}

void SleepFx::OnDisable() {
    if (tb::Animator* a = listening_.Get()) a->RemoveEventListener(listener_);
    listening_.Reset();
    listener_ = 0;
    for (Letter& letter : letters_) {
        letter.live = false;
        if (tb::GameObject* label = letter.label.Get()) label->SetActive(false);
    }
}

void SleepFx::OnDestroy() {
    // The letters live on a canvas of their own scene: take them along.
    for (Letter& letter : letters_)
        if (tb::GameObject* label = letter.label.Get()) engine().scenes().Destroy(*label);
    letters_.clear();
}

void SleepFx::OnCloned(const tb::CloneMap& map) {
    map.Remap(animator);
    // The copied labels belong to the original, so keeping them would let this copy move them and
    // destroy them in OnDestroy.
    letters_.clear();
}

int SleepFx::LivePuffs() const {
    return int(std::count_if(letters_.begin(), letters_.end(), [](const Letter& l) { return l.live; }));
}

void SleepFx::Puff() {
    if (!canvas) {
        if (const tb::UiSystem* ui = engine().GetService<tb::UiSystem>()) {
            const auto all = ui->Canvases();
            if (!all.empty()) canvas = all.front();
        }
    }
    tb::Canvas* target = canvas.Get();
    if (!target) return;
    // An entry whose label was destroyed elsewhere has an empty handle and is passed over.
    Letter* free = nullptr;
    for (Letter& letter : letters_)
        if (!letter.live && letter.label) {
            free = &letter;
            break;
        }
    if (!free) {
        // A world effect: under the canvas's panels (mission card, order board).
        tb::GameObject& label = tb::CreateUiObject(ProjectedText::WorldLabels(*target), "Zzz");
        tb::RectOf(label).SetSizeWithCurrentAnchors(tb::RectAxis::Horizontal, 120.0f);
        tb::RectOf(label).SetSizeWithCurrentAnchors(tb::RectAxis::Vertical, 120.0f);
        auto& text = label.AddComponent<tb::Text>();
        text.text = "Z";
        text.font = "Bold Outline";
        text.alignment = tb::TextAnchor::MiddleCenter;
        text.wrap = false;
        text.fontSize = 56.0f;
        text.outlineColor = glm::vec4(0.227f, 0.18f, 0.157f, 1.0f);
        text.outlineWidth = 3.0f;
        letters_.push_back({&label});
        // Taken after push_back, since growth can move the letters; the pointer is not kept past
        // this call.
        free = &letters_.back();
    }
    free->age = 0.0f;
    free->live = true;
    if (tb::GameObject* label = free->label.Get()) {
        label->SetActive(true);
        // The newest letter is drawn over the older ones.
        label->SetSiblingIndex(label->parent() ? label->parent()->childCount() - 1 : 0);
    }
    // Placed at once so a reused label does not show where its last flight ended.
    Place(*free);
}

void SleepFx::LateUpdate() {
    const float dt = engine().time().deltaTime();
    for (Letter& letter : letters_) {
        if (!letter.live) continue;
        letter.age += dt;
        if (letter.age >= kPuffSeconds) {
            letter.live = false;
            if (tb::GameObject* label = letter.label.Get()) label->SetActive(false);
            continue;
        }
        Place(letter);
    }
}

void SleepFx::Place(Letter& letter) {
    tb::GameObject* label = letter.label.Get();
    tb::Canvas* target = canvas.Get();
    tb::CameraBrain* brain = tb::CameraBrain::Of(engine());
    if (!label || !target) return;
    const float t = letter.age / kPuffSeconds;
    // Measured from where the object is now, so letters in flight follow it. Halfway, at 0.9 s, t
    // is 0.5: 0.125 m along x, 0.35 m up, scale 1, still opaque.
    const glm::vec3 world = transform().position() + glm::vec3(0.25f * t, kRiseMetres * t, 0.0f);
    tb::Text* text = label->GetComponent<tb::Text>();
    if (!brain) return;
    const glm::vec3 screen = brain->WorldToScreenPoint(world);
    // A point at or behind the camera has no usable screen position; the label keeps its old one,
    // and its age goes on counting.
    if (screen.z <= 0.0f) {
        if (text) text->color.a = 0.0f;
        return;
    }
    tb::RectOf(*label).SetCanvasPosition(target->ScreenToCanvas(glm::vec2(screen)));
    // Grows by scale, not by font size, so the glyphs are laid out once.
    label->transform().SetLocalScale(glm::vec3(0.75f + 0.5f * t));
    if (text) {
        // Opaque for the first half, then a straight fade: t = 0.75 gives 1 - 0.25 * 2 = 0.5.
        const float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
        text->color = glm::vec4(0.984f, 0.969f, 0.937f, alpha);
        text->outlineColor.a = alpha;
    }
}
