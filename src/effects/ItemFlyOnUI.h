// An interface icon flying from where it appeared to a heads-up display
// icon: a straight line at constant speed in 0.6 s, shrinking a little as it
// closes in. On arrival the target pulses when it carries an IconScale, and
// the icon switches itself off (back to the pool).
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace tb {
class RectTransform;
}

class ItemFlyOnUI : public tb::Component {
    TB_COMPONENT(ItemFlyOnUI)
public:
    static constexpr float kFlightSeconds = 0.6f;

    tb::Handle<tb::RectTransform> target;  // where it flies; empty for a bare point
    tb::Handle<tb::RectTransform> rect;    // its own rectangle
    glm::vec3 start{0.0f};  // canvas points of the flight, taken when it starts
    glm::vec3 end{0.0f};

    // Starts the flight to the target's position now (not followed).
    void Fly(tb::RectTransform& targetFly);
    // The same to a canvas point, for a display without that icon.
    void FlyTo(glm::vec2 canvasPoint);
    bool IsFlying() const { return flying_; }

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void Begin(glm::vec2 to);
    bool flying_ = false;
    float elapsed_ = 0.0f;
};
