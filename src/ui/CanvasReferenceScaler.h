// Fits an interface canvas to the screen. Tall screens (at least 1.777 times
// as high as wide) keep the reference width and let the reference height
// follow the screen; anything wider fits the height fully. Measured when
// the canvas starts and again whenever the screen's size changes (a window
// resize, full screen), so every canvas of the game shares one rule and
// the flags in CanvasHelper follow the live shape. The player's interface
// size (90 to 130 %) shrinks the reference by that much, so everything on
// the canvas grows with it; it follows the settings at once.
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
    // The smallest reference a larger interface may shrink the canvas to:
    // a phone-shaped canvas keeps the width its top bar needs, a wide one
    // the height of the tallest popup (the settings, 1404) with room.
    static constexpr glm::vec2 kMinReference{1080.0f, 1500.0f};

    tb::Handle<tb::Canvas> cs;  // the canvas's scaler: reference resolution and match
    // The start canvas records what it measured in CanvasHelper; the farm's
    // canvases fit by the same rule and leave the flags alone.
    bool recordsFlags = true;

    glm::vec2 GetScreenReferenceResolution() const;
    float interfaceScale() const { return scale_; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    glm::vec2 ScreenSize() const;
    void Fit(glm::vec2 screen);
    void OnChangeOptions();

    glm::vec2 baseReference_{0.0f};  // the layout's own reference and match, kept for re-fits
    float baseMatch_ = 0.5f;
    glm::vec2 measured_{0.0f};  // the screen size of the last fit
    float scale_ = 1.0f;        // the player's interface size
    bool registered_ = false;
    bool listening_ = false;
};
