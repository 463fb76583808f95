#include "effects/ProjectedText.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/SceneView.h"

void ProjectedText::OnCloned(const tb::CloneMap&) {
    // A copy makes a label of its own.
    label_.Reset();
}

tb::Text* ProjectedText::Label() const {
    tb::GameObject* label = label_.Get();
    return label ? label->GetComponent<tb::Text>() : nullptr;
}

tb::GameObject& ProjectedText::WorldLabels(tb::Canvas& canvas) {
    // Labels of world points belong to the world: they are drawn under every
    // panel of their canvas (the mission card, the buttons), so they sit in
    // one stretched holder kept as the canvas's first child.
    tb::GameObject& root = canvas.gameObject();
    for (const auto& child : root.children())
        if (child->name() == kHolderName) return *child;
    tb::GameObject& holder = tb::CreateUiObject(root, kHolderName);
    tb::RectTransform& rect = tb::RectOf(holder);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    holder.SetSiblingIndex(0);
    return holder;
}

tb::GameObject* ProjectedText::EnsureLabel() {
    if (tb::GameObject* label = label_.Get()) return label;
    if (!canvas) {
        if (const tb::UiSystem* ui = engine().GetService<tb::UiSystem>()) {
            const auto all = ui->Canvases();
            if (!all.empty()) canvas = all.front();
        }
    }
    tb::Canvas* target = canvas.Get();
    if (!target) return nullptr;
    tb::GameObject& label = tb::CreateUiObject(WorldLabels(*target), "FxText");
    tb::RectTransform& rect = tb::RectOf(label);
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetSizeDelta({480.0f, fontSize * 1.6f});
    auto& t = label.AddComponent<tb::Text>();
    t.alignment = tb::TextAnchor::MiddleCenter;
    t.wrap = false;
    label_ = &label;
    return &label;
}

void ProjectedText::OnEnable() {
    // A label is made at its first placing after Update, not here: an object
    // switched on while its scene is being built would otherwise pick its
    // canvas before the scene's own canvases have woken.
    if (tb::GameObject* label = label_.Get()) {
        label->SetActive(true);
        // Newer labels over older ones.
        if (label->parent()) label->SetSiblingIndex(label->parent()->childCount() - 1);
        Place();
    }
}

void ProjectedText::OnDisable() {
    visible_ = false;
    if (tb::GameObject* label = label_.Get()) label->SetActive(false);
}

void ProjectedText::OnDestroy() {
    // The label lives on a canvas that may outlast this object.
    if (tb::GameObject* label = label_.Get()) engine().scenes().Destroy(*label);
}

void ProjectedText::LateUpdate() {
    EnsureLabel();
    Place();
}

void ProjectedText::Place() {
    tb::GameObject* label = label_.Get();
    tb::Canvas* target = canvas.Get();
    if (!label || !target) return;
    auto* t = label->GetComponent<tb::Text>();
    glm::vec3 screen{0.0f, 0.0f, -1.0f};
    if (tb::CameraBrain* brain = tb::CameraBrain::Of(engine())) {
        screen = brain->WorldToScreenPoint(transform().position());
    } else if (tb::SceneView* view = engine().GetService<tb::SceneView>()) {
        screen = view->WorldToScreenPoint(transform().position());
    }
    visible_ = screen.z > 0.0f;
    if (!t) return;
    t->text = text;
    t->font = font;
    t->fontSize = fontSize;
    t->outlineWidth = outlineWidth;
    t->color = color;
    t->outlineColor = glm::vec4(glm::vec3(outlineColor), outlineColor.a * color.a);
    if (!visible_) {
        t->color.a = 0.0f;
        t->outlineColor.a = 0.0f;
        return;
    }
    tb::RectOf(*label).SetCanvasPosition(target->ScreenToCanvas(glm::vec2(screen)));
    label->transform().SetLocalScale(transform().localScale());
}
