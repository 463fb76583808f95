#include "ui/CanvasReferenceScaler.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "ui/CanvasHelper.h"

glm::vec2 CanvasReferenceScaler::GetScreenReferenceResolution() const {
    const tb::Canvas* canvas = cs.Get();
    return canvas ? canvas->referenceResolution() : tb::Canvas::kDefaultReference;
}

glm::vec2 CanvasReferenceScaler::ScreenSize() const {
    const tb::Canvas* canvas = cs.Get();
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    return ui ? ui->screenSize() : canvas ? canvas->screenSize() : tb::Canvas::kHeadlessScreen;
}

void CanvasReferenceScaler::Start() {
    cs = gameObject().GetComponent<tb::Canvas>();
    tb::Canvas* canvas = cs.Get();
    if (!canvas) return;
    baseReference_ = canvas->referenceResolution();
    baseMatch_ = canvas->matchWidthOrHeight();
    registered_ = recordsFlags;
    Fit(ScreenSize());
}

void CanvasReferenceScaler::LateUpdate() {
    if (!cs) return;
    const glm::vec2 screen = ScreenSize();
    if (screen != measured_) Fit(screen);
}

void CanvasReferenceScaler::Fit(glm::vec2 screen) {
    tb::Canvas* canvas = cs.Get();
    measured_ = screen;
    if (!canvas || screen.x <= 0.0f || screen.y <= 0.0f) return;
    const float w = baseReference_.x;
    const float aspect = screen.y / screen.x;
    const bool tall = double(aspect) >= kTallAspect;
    if (tall) {
        canvas->SetReferenceResolution({w, w * aspect});
        canvas->SetMatchWidthOrHeight(baseMatch_);
    } else {
        canvas->SetReferenceResolution(baseReference_);
        canvas->SetMatchWidthOrHeight(1.0f);
    }
    canvas->MarkLayoutDirty();
    if (!recordsFlags) return;
    CanvasHelper::SetLandScape(!tall);
    CanvasHelper::SetIsPC(!CanvasHelper::IsMobilePlatform());
}

void CanvasReferenceScaler::OnDestroy() {
    // Only the canvas that measured the flags gives them back to "not measured".
    if (registered_) CanvasHelper::Reset();
    registered_ = false;
}
