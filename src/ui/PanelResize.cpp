/*
 * Switches a panel between its own layout and a narrow one. Resize runs once after the first
 * second, then whenever narrowed_, which tells the layout in place, disagrees with CanvasHelper.
 */
#include "ui/PanelResize.h"

#include "platform/scene/Engine.h"
#include "platform/ui/RectTransform.h"
#include "ui/CanvasHelper.h"

void PanelResize::Start() {
    engine().scheduler().Timer(*this, tb::Until::Destroyed, 1.0, [this] {
        measured_ = true;
        Resize();
    });
}

void PanelResize::Update() {
    if (measured_ && narrowed_ != CanvasHelper::LandScape()) Resize();
}

void PanelResize::Resize() {
    tb::RectTransform& rect = tb::RectOf(gameObject());
    if (!CanvasHelper::LandScape()) {
        if (!narrowed_) return;
        rect.SetAnchors(anchorMin_, anchorMax_);
        rect.SetSizeDelta(sizeDelta_);
        narrowed_ = false;
        return;
    }
    // Narrowing twice would save the narrow layout over the panel's own.
    if (narrowed_) return;
    anchorMin_ = rect.anchorMin();
    anchorMax_ = rect.anchorMax();
    sizeDelta_ = rect.sizeDelta();
    // Read before the anchors change, since stretched anchors help decide the height.
    const float height = rect.rect().h;
    rect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    // With both anchors on one point the size delta is the size.
    rect.SetSizeDelta({kWideWidth, height});
    narrowed_ = true;
}
