// The joystick widget: input-phase update and its two round images.
#include "platform/ui/JoystickView.h"

#include "platform/input/Input.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace tb {

namespace {
// Finds the child by name before creating it, so running this again makes no duplicate. An Image
// already on the child keeps its own colour and raycast setting; only one added here gets them.
// The image ends up disabled until Show turns it on.
RectTransform& RoundChild(GameObject& parent, const char* name, const glm::vec4& fill) {
    GameObject* g = parent.Find(name);
    if (!g) g = &CreateUiObject(parent, name);
    RectTransform& rt = RectOf(*g);
    if (!g->GetComponent<Image>()) {
        auto& img = g->AddComponent<Image>();
        img.color = fill;
        img.raycastTarget = false;
    }
    // Always active and centred, so they stay laid out; hiding switches the
    // image off.
    rt.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    g->GetComponent<Image>()->SetEnabled(false);
    return rt;
}
}  // namespace

void JoystickView::Awake() {
    // The joystick is built from a copy of the config, so later changes have to go through
    // SetConfig to reach it.
    joystick_ = VirtualJoystick(config);
    if (auto* img = gameObject().GetComponent<Image>()) img->raycastTarget = false;
    base_ = &RoundChild(gameObject(), "Base", baseColor);
    knob_ = &RoundChild(gameObject(), "Knob", knobColor);
    if (auto* img = base_->gameObject().GetComponent<Image>()) {
        // Unlike the fill colour, the ring settings are applied to an existing Base image too.
        img->borderColor = ringColor;
        img->borderWidth = ringWidth;
    }
}

void JoystickView::OnEnable() {
    hook_ = engine().AddHook(FramePhase::Input, [this] { Tick(); }, FrameSection::Interface);
}

void JoystickView::OnDisable() {
    // The hook's lambda captures this component, so it must not outlive the enabled state. The
    // reset after it also hides the images, as no further Tick would do so.
    engine().RemoveHook(hook_);
    hook_ = 0;
    Reset();
}

void JoystickView::Reset() {
    joystick_.Reset();
    Show();
}

void JoystickView::Tick() {
    UiSystem* ui = engine().GetService<UiSystem>();
    Input* in = ui ? ui->input() : nullptr;
    if (!in) return;
    Canvas* canvas = RectOf(gameObject()).canvas();
    glm::vec2 window = in->WindowSize();
    // Without a usable window size the canvas's pixel size stands in for it. Show matches this by
    // using a ratio of 1.
    if ((window.x <= 0 || window.y <= 0) && canvas) window = canvas->screenSize();
    joystick_.Update(in->Pointer(), window, ui->ConsumedPointerThisFrame());
    Show();
}

void JoystickView::Show() {
    RectTransform* base = base_.Get();
    RectTransform* knob = knob_.Get();
    if (!base || !knob) return;
    const bool on = joystick_.IsActive();
    for (RectTransform* rt : {base, knob})
        if (auto* img = rt->gameObject().GetComponent<Image>()) img->SetEnabled(on);
    // Position and size are left untouched while hidden; they are worked out again whenever the
    // joystick is active.
    if (!on) return;
    Canvas* canvas = base->canvas();
    UiSystem* ui = engine().GetService<UiSystem>();
    Input* in = ui ? ui->input() : nullptr;
    if (!canvas || !in) return;
    // Window units -> drawable pixels -> canvas units.
    const glm::vec2 window = in->WindowSize();
    const glm::vec2 ratio = window.x > 0 && window.y > 0 ? canvas->screenSize() / window : glm::vec2(1.0f);
    const float s = canvas->scaleFactor();
    // For example, a radius of 100 window units at a ratio of 2 and a canvas scale of 4 gives 2 *
    // 100 * 2 / 4 = 100 canvas units; at a knobFraction of 0.45 the knob is 45 wide.
    const float diameter = 2.0f * joystick_.Radius() * ratio.x / s;
    for (RectTransform* rt : {base, knob}) {
        const float d = rt == base ? diameter : diameter * knobFraction;
        rt->SetSizeDelta({d, d});
        // Half the side as corner radius turns the square into a circle, so it has to follow each
        // size change.
        if (auto* img = rt->gameObject().GetComponent<Image>()) img->cornerRadius = d * 0.5f;
    }
    base->SetCanvasPosition(canvas->ScreenToCanvas(joystick_.Center() * ratio));
    knob->SetCanvasPosition(canvas->ScreenToCanvas(joystick_.Knob() * ratio));
}

void JoystickView::OnCloned(const CloneMap& map) {
    // The handles are moved over to the clone's own children, or it would drive the source's
    // images. The hook id is cleared because a hook belongs to the instance whose OnEnable added
    // it.
    map.Remap(base_);
    map.Remap(knob_);
    hook_ = 0;
}

}  // namespace tb
