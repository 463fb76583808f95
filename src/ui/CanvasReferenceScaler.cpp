#include "ui/CanvasReferenceScaler.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "ui/CanvasHelper.h"

glm::vec2 CanvasReferenceScaler::GetScreenReferenceResolution() const {
    const tb::Canvas* canvas = cs.Get();
    return canvas ? canvas->referenceResolution() : tb::Canvas::kDefaultReference;
}

void CanvasReferenceScaler::Start() {
    cs = gameObject().GetComponent<tb::Canvas>();
    tb::Canvas* canvas = cs.Get();
    if (!canvas) return;
    const float w = canvas->referenceResolution().x;
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const glm::vec2 screen = ui ? ui->screenSize() : canvas->screenSize();
    const float aspect = screen.y / screen.x;
    if (double(aspect) >= kTallAspect) {
        CanvasHelper::SetLandScape(false);
        canvas->SetReferenceResolution({w, w * aspect});
    } else {
        CanvasHelper::SetLandScape(true);
        canvas->SetMatchWidthOrHeight(1.0f);
    }
    CanvasHelper::SetIsPC(!CanvasHelper::IsMobilePlatform());
}

void CanvasReferenceScaler::OnDestroy() { CanvasHelper::Reset(); }
