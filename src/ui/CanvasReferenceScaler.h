// Fits the interface canvas to the screen when it starts. Tall screens (at
// least 1.777 times as high as wide) keep the reference width and let the
// reference height follow the screen; anything wider fits the height
// fully. Records the outcome in CanvasHelper.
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

    glm::vec2 GetScreenReferenceResolution() const;

    void Start() override;
    void OnDestroy() override;
};
