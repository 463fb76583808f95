// Fits an interface canvas to the screen. Tall screens (at least 1.777 times
// as high as wide) keep the reference width and let the reference height
// follow the screen; anything wider fits the height fully. Measured when
// the canvas starts and again whenever the screen's size changes (a window
// resize, full screen), so every canvas of the game shares one rule and
// the flags in CanvasHelper follow the live shape.
#pragma once
#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Canvas;
}

class CanvasReferenceScaler : public tb::Component {
    TB_COMPONENT(CanvasReferenceScaler)
public:
    static constexpr double kTallAspect = 1.777;

    tb::Handle<tb::Canvas> cs;  // the canvas's scaler: reference resolution and match
    // The start canvas records what it measured in CanvasHelper; the farm's
    // canvases fit by the same rule and leave the flags alone.
    bool recordsFlags = true;

    glm::vec2 GetScreenReferenceResolution() const;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    glm::vec2 ScreenSize() const;
    void Fit(glm::vec2 screen);

    glm::vec2 baseReference_{0.0f};  // the layout's own reference and match, kept for re-fits
    float baseMatch_ = 0.5f;
    glm::vec2 measured_{0.0f};  // the screen size of the last fit
    bool registered_ = false;
};
