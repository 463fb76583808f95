// Easing curves by name. Ease::Default stands for the tween manager's
// settable default easing (OutQuad until changed) and is resolved when a
// tween is created; every other value is a fixed curve.
#pragma once
#include <string_view>

namespace tb {

enum class Ease {
    Default,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The eased fraction for a time fraction t in [0, 1] (clamped). Every curve
// starts at exactly 0 and ends at exactly 1; Back and Elastic overshoot in
// between. Ease::Default evaluates as the built-in default, OutQuad (only
// the tween manager knows the current setting).
float EaseValue(Ease ease, float t);

// "OutBounce" and so on: the enumerator's own name, for scene data and logs.
const char* EaseName(Ease ease);
// Reads a name written by EaseName (exact spelling). Returns false and
// leaves `out` alone for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace tb
