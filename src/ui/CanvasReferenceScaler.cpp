#include "ui/CanvasReferenceScaler.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "ui/CanvasHelper.h"

namespace {
// Canvases fitted by a live scaler: the flags go back to "not measured"
// only when the last one is gone (the farm's canvases come and go with the
// farm; the start canvas stays).
int g_liveScalers = 0;
}  // namespace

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
    if (recordsFlags && !registered_) {
        registered_ = true;
        ++g_liveScalers;
    }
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
    CanvasHelper::LandScape = !tall;
    CanvasHelper::IsPC = !CanvasHelper::IsMobilePlatform();
}

void CanvasReferenceScaler::OnDestroy() {
    if (registered_ && --g_liveScalers == 0) CanvasHelper::Reset();
    registered_ = false;
}
