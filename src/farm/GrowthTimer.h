// The growth bubble over a growing crop field: a rounded pill on the farm's
// canvas with the crop's icon at its left end, a fill bar (the field's
// `imgTime`) and the time left. The pill is placed every frame over a world
// point (the field's "Timer" anchor), so it reads crisply from the follow
// camera at phone size. The field shows and hides the pill's object (its
// `objTimer`) and tweens the fill; the pill takes no taps. While it rains
// a rain-drop badge at the pill's right end and a rain-blue bar show that
// the growth runs three times as fast.
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Canvas;
class Image;
class Text;
}  // namespace tb

class GrowthTimer : public tb::Component {
    TB_COMPONENT(GrowthTimer)
public:
    // Reference pixels (1080 x 1920 canvas).
    static constexpr float kWidth = 300.0f;
    static constexpr float kHeight = 72.0f;
    static constexpr float kIconSize = 104.0f;
    static constexpr float kLift = 60.0f;  // pixels above the world point

    tb::Handle<tb::GameObject> target;  // world point the pill floats over
    tb::Handle<tb::Canvas> canvas;      // the canvas it is drawn on
    tb::Handle<tb::Image> fill;         // the bar (fill amount 0..1)
    tb::Handle<tb::Text> label;         // the time left
    tb::Handle<tb::GameObject> rainBadge;  // shown while it rains
    tb::Handle<tb::Image> icon;            // the picture at the pill's left end

    // A pill under `canvas` (inactive, drawn under the canvas's later
    // children from index `siblingIndex`), following `worldTarget`.
    static GrowthTimer& Create(tb::Canvas& canvas, tb::GameObject& worldTarget, const std::string& icon,
                               int siblingIndex);
    // The pill of a farm facility: on the farm's canvas (the first canvas
    // when the scene has none of that name), under the action panel and the
    // other panels and over the joystick. Null when there is no canvas.
    static GrowthTimer* CreateOnFarm(tb::GameObject& worldTarget, const std::string& icon);

    // Shows the seconds left in the short time form ("1m 5s").
    void SetSecondsLeft(float seconds);
    // Changes the picture (a machine shows the product of the run going).
    void SetIcon(const std::string& sprite);

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Place();
    void ShowRain(bool raining);
    bool raining_ = false;
};
