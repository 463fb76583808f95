// The wish bubble over a waiting customer: a column of pills on the farm's
// canvas, one per wish line (the product's icon and "stock/need"), or a
// green round mark when the stock covers the whole wish. Placed every frame
// over a world point above the customer's head, like the growth timers, so
// it reads crisply at phone size; it takes no taps. The customer switches
// its two parts (`objListMaterial`, `objNotiComplete`) on and off.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Canvas;
}

class CustomerBubble : public tb::Component {
    TB_COMPONENT(CustomerBubble)
public:
    // Reference pixels (1080 x 1920 canvas).
    static constexpr int kRows = 3;
    static constexpr float kRowWidth = 220.0f;
    static constexpr float kRowHeight = 84.0f;
    static constexpr float kIconSize = 76.0f;
    static constexpr float kMarkSize = 96.0f;
    static constexpr float kLift = 30.0f;  // pixels above the world point

    tb::Handle<tb::GameObject> target;  // world point the bubble floats over
    tb::Handle<tb::Canvas> canvas;
    tb::Handle<tb::GameObject> listMaterial;  // child i: row i (child 0 icon, child 1 text)
    tb::Handle<tb::GameObject> notiComplete;

    // A bubble under `canvas` (drawn under its later children from
    // `siblingIndex`), following `worldTarget`, both parts hidden.
    static CustomerBubble& Create(tb::Canvas& canvas, tb::GameObject& worldTarget, int siblingIndex);

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Place();
};
