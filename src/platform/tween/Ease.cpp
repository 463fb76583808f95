// Our easing names mapped onto tweeny's curves. Each curve is evaluated on
// the unit range; tweens interpolate their own values with the result, so
// one curve serves floats, vectors, colours and rotations alike.
#include "platform/tween/Ease.h"

#include <tweeny.h>

#include <array>

namespace tb {
namespace {

// The tweeny curves are objects of different types, so the curve is a template parameter rather
// than a pointer to a common function.
template <typename Curve>
float Unit(const Curve& curve, float t) {
    // The float bounds make the curve interpolate floats and return a plain fraction: at t = 0.5
    // the quadratic in curve gives 0.25 and the quadratic out curve 0.75.
    return curve.run(t, 0.0f, 1.0f);
}

struct Named {
    Ease ease;
    const char* name;
};

// One row per enumerator: Default, Linear and ten families of three, which makes 32. A new Ease
// value needs both a row here and a larger size; a size raised without its row leaves a zeroed
// entry with a null name, which ParseEase would then compare against. Both lookups below scan this
// table, so a name written by one is read back by the other.
constexpr std::array<Named, 32> kNames{{
    {Ease::Default, "Default"},
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

// The first test is a negation so that a NaN t, for which t > 0 is false, also gives 0 instead of
// reaching a curve. The input is clamped but the result is not: callers must accept fractions
// below 0 or above 1 from the Back and Elastic curves.
float EaseValue(Ease ease, float t) {
    // Pinned ends: some of the classic formulas (the exponential ones) miss
    // 0 and 1 by a hair, and a finished tween must land exactly.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear:
            return Unit(E::linear, t);
        case Ease::InSine:
            return Unit(E::sinusoidalIn, t);
        case Ease::OutSine:
            return Unit(E::sinusoidalOut, t);
        case Ease::InOutSine:
            return Unit(E::sinusoidalInOut, t);
        case Ease::InQuad:
            return Unit(E::quadraticIn, t);
        case Ease::Default:
        case Ease::OutQuad:
            return Unit(E::quadraticOut, t);
        case Ease::InOutQuad:
            return Unit(E::quadraticInOut, t);
        case Ease::InCubic:
            return Unit(E::cubicIn, t);
        case Ease::OutCubic:
            return Unit(E::cubicOut, t);
        case Ease::InOutCubic:
            return Unit(E::cubicInOut, t);
        case Ease::InQuart:
            return Unit(E::quarticIn, t);
        case Ease::OutQuart:
            return Unit(E::quarticOut, t);
        case Ease::InOutQuart:
            return Unit(E::quarticInOut, t);
        case Ease::InQuint:
            return Unit(E::quinticIn, t);
        case Ease::OutQuint:
            return Unit(E::quinticOut, t);
        case Ease::InOutQuint:
            return Unit(E::quinticInOut, t);
        case Ease::InExpo:
            return Unit(E::exponentialIn, t);
        case Ease::OutExpo:
            return Unit(E::exponentialOut, t);
        case Ease::InOutExpo:
            return Unit(E::exponentialInOut, t);
        case Ease::InCirc:
            return Unit(E::circularIn, t);
        case Ease::OutCirc:
            return Unit(E::circularOut, t);
        case Ease::InOutCirc:
            return Unit(E::circularInOut, t);
        case Ease::InBack:
            return Unit(E::backIn, t);
        case Ease::OutBack:
            return Unit(E::backOut, t);
        case Ease::InOutBack:
            return Unit(E::backInOut, t);
        case Ease::InElastic:
            return Unit(E::elasticIn, t);
        case Ease::OutElastic:
            return Unit(E::elasticOut, t);
        case Ease::InOutElastic:
            return Unit(E::elasticInOut, t);
        case Ease::InBounce:
            return Unit(E::bounceIn, t);
        case Ease::OutBounce:
            return Unit(E::bounceOut, t);
        case Ease::InOutBounce:
            return Unit(E::bounceInOut, t);
    }
    // Reached only by a value that is no enumerator, such as a stray number cast to Ease; it plays
    // as linear.
    return t;
}

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* EaseName(Ease ease) {
    for (const auto& n : kNames)
        if (n.ease == ease) return n.name;
    // Agrees with EaseValue, which also treats an unknown value as linear.
    return "Linear";
}

// Compares whole names and respects case: "OutBounce" matches, "outbounce" and "Out" do not.
// "Default" is accepted too and yields Ease::Default, still unresolved.
bool ParseEase(std::string_view name, Ease& out) {
    for (const auto& n : kNames)
        if (name == n.name) {
            out = n.ease;
            return true;
        }
    return false;
}

}  // namespace tb
