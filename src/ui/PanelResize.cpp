#include "ui/PanelResize.h"

#include "platform/scene/Engine.h"
#include "platform/ui/RectTransform.h"
#include "ui/CanvasHelper.h"

void PanelResize::Start() {
    engine().scheduler().Timer(*this, tb::Until::Destroyed, 1.0, [this] { Resize(); });
}

void PanelResize::Resize() {
    if (!CanvasHelper::LandScape()) return;
    tb::RectTransform& rect = tb::RectOf(gameObject());
    const float height = rect.rect().h;
    rect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    // With both anchors on one point the size delta is the size.
    rect.SetSizeDelta({kWideWidth, height});
}
