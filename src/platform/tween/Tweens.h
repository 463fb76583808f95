// Creating tweens. Every function finds the TweenManager of the target's
// engine and returns a Tween handle for chaining options (Tween.h). With no
// manager registered it logs a warning and returns an empty handle.
//
// Transform tweens target the transform's GameObject: KillTweensOf(that
// object or its transform) stops them. Unless noted, `to` is absolute
// (SetRelative makes it an offset) and the start value is read from the
// target when the tween starts.
//
//   tb::TweenLocalMove(tf, origin + glm::vec3(0, 3, 0), 0.5f);
//   tb::TweenScale(icon, 1.2f, 0.5f).SetEase(tb::Ease::OutBounce);
//   tb::TweenFloat(group, &CanvasGroup::alpha, &CanvasGroup::SetAlpha, 1.0f, 0.5f);
//   auto s = tb::TweenSequence(button);
//   s.Append(tb::TweenScale(tf, origin * 0.8f, 0.1f)).Append(tb::TweenScale(tf, origin, 0.1f));
#pragma once
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <type_traits>
#include <utility>

#include "platform/scene/Object.h"
#include "platform/tween/Tween.h"

namespace tb {

class Component;
class Engine;
class GameObject;
class Transform;

// Fast: the shortest turn to the target orientation (quaternion slerp).
// FastBeyond360: each euler angle moves from its current reading to the
// given value, so 0 -> 720 spins twice.
enum class RotateMode { Fast, FastBeyond360 };

// --- transforms -----------------------------------------------------------

// World position.
Tween TweenMove(Transform& target, const glm::vec3& to, float duration);
// World Y only (other axes stay free for other tweens).
Tween TweenMoveY(Transform& target, float y, float duration);
Tween TweenLocalMove(Transform& target, const glm::vec3& to, float duration);
Tween TweenLocalMoveY(Transform& target, float y, float duration);
// World rotation to euler angles in degrees (the transform's convention).
Tween TweenRotate(Transform& target, const glm::vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween TweenRotate(Transform& target, const glm::quat& to, float duration);
Tween TweenLocalRotate(Transform& target, const glm::vec3& eulerDegrees, float duration,
                       RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotate(Transform& target, const glm::quat& to, float duration);
// Local scale.
Tween TweenScale(Transform& target, const glm::vec3& to, float duration);
Tween TweenScale(Transform& target, float uniform, float duration);

// Shakes around the local value at the start and end back on it exactly.
// strength: largest offset per axis (degrees for rotation); vibrato: changes
// of direction per second; randomness: how many degrees each swing may bend
// away from the back-and-forth line (0: a straight line, 180: any way; a
// one-axis shake alternates sides up to 90); fadeOut: the offsets shrink
// to nothing by the end. Their time runs Linear unless SetEase is called.
// The random directions come from the manager's seeded generator.
Tween TweenShakePosition(Transform& target, float duration, const glm::vec3& strength, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakePosition(Transform& target, float duration, float strength = 1.0f, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeRotation(Transform& target, float duration, const glm::vec3& strength, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeRotation(Transform& target, float duration, float strength = 90.0f, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeScale(Transform& target, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeScale(Transform& target, float duration, float strength = 1.0f, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);

// Jumps in world space to `to`: the ground track moves with the tween's
// easing, while each of `jumps` hops rises `jumpPower` above it in a
// parabola over equal slices of the time. Ends exactly on `to`.
Tween TweenJump(Transform& target, const glm::vec3& to, float jumpPower, int jumps, float duration);

// A punch from the local value at the start: out by `punch`, back through
// it and settling on it again, with decaying swings. vibrato: swings per
// second; elasticity 0..1: how far the swings go past the start (0: never).
// Linear time unless SetEase is called. For button presses: TweenPunchScale.
Tween TweenPunchPosition(Transform& target, const glm::vec3& punch, float duration, int vibrato = 10,
                         float elasticity = 1.0f);
Tween TweenPunchRotation(Transform& target, const glm::vec3& punchDegrees, float duration, int vibrato = 10,
                         float elasticity = 1.0f);
Tween TweenPunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);

// --- any value through a getter and a setter --------------------------------
//
// TweenFloat / TweenVec2 / TweenVec3 / TweenVec4 (colours are vec4, RGBA).
// `target` is the object the tween lives and dies with (a GameObject or a
// Component); the getter and setter are called only while it is alive.
// Getter: a member function of the target (`&Image::fillAmount`), or a
// callable taking the target or nothing. Setter: a member function
// (`&Image::SetFillAmount`), or a callable taking (target, value) or
// (value). The getter is read once, when the tween starts.
//
//   tb::TweenVec2(rect, &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition,
//                 glm::vec2(0, toY), 0.5f);
//   tb::TweenVec4(image, &Image::color, &Image::SetColor, glm::vec4(1, 1, 1, 0), 0.4f).SetDelay(1.0f);

namespace detail {

Tween NewValueTween(Engine& engine, Object& target, int dims, std::function<glm::vec4()> get,
                    std::function<void(const glm::vec4&)> set, const glm::vec4& to, float duration);

template <typename V>
glm::vec4 ToVec4(const V& v) {
    if constexpr (std::is_same_v<V, float>) {
        return glm::vec4(v, 0.0f, 0.0f, 0.0f);
    } else if constexpr (std::is_same_v<V, glm::vec2>) {
        return glm::vec4(v, 0.0f, 0.0f);
    } else if constexpr (std::is_same_v<V, glm::vec3>) {
        return glm::vec4(v, 0.0f);
    } else {
        return v;
    }
}

template <typename V>
V FromVec4(const glm::vec4& v) {
    if constexpr (std::is_same_v<V, float>) {
        return v.x;
    } else if constexpr (std::is_same_v<V, glm::vec2>) {
        return glm::vec2(v);
    } else if constexpr (std::is_same_v<V, glm::vec3>) {
        return glm::vec3(v);
    } else {
        return v;
    }
}

template <typename V>
inline constexpr int kDims = 4;
template <>
inline constexpr int kDims<float> = 1;
template <>
inline constexpr int kDims<glm::vec2> = 2;
template <>
inline constexpr int kDims<glm::vec3> = 3;

template <typename V, typename T, typename G, typename S>
Tween ValueTween(T& target, G getter, S setter, const V& to, float duration) {
    static_assert(std::is_base_of_v<Object, T>, "the target of a tween is a GameObject or a Component");
    T* self = &target;
    auto get = [self, getter]() -> glm::vec4 {
        if constexpr (std::is_invocable_v<G&, T&>) {
            return ToVec4<V>(static_cast<V>(std::invoke(getter, *self)));
        } else {
            return ToVec4<V>(static_cast<V>(getter()));
        }
    };
    auto set = [self, setter](const glm::vec4& v) {
        if constexpr (std::is_invocable_v<S&, T&, V>) {
            std::invoke(setter, *self, FromVec4<V>(v));
        } else {
            setter(FromVec4<V>(v));
        }
    };
    return NewValueTween(target.engine(), target, kDims<V>, std::move(get), std::move(set), ToVec4<V>(to),
                         duration);
}

}  // namespace detail

template <typename T, typename G, typename S>
Tween TweenFloat(T& target, G getter, S setter, float to, float duration) {
    return detail::ValueTween<float>(target, std::move(getter), std::move(setter), to, duration);
}
template <typename T, typename G, typename S>
Tween TweenVec2(T& target, G getter, S setter, const glm::vec2& to, float duration) {
    return detail::ValueTween<glm::vec2>(target, std::move(getter), std::move(setter), to, duration);
}
template <typename T, typename G, typename S>
Tween TweenVec3(T& target, G getter, S setter, const glm::vec3& to, float duration) {
    return detail::ValueTween<glm::vec3>(target, std::move(getter), std::move(setter), to, duration);
}
template <typename T, typename G, typename S>
Tween TweenVec4(T& target, G getter, S setter, const glm::vec4& to, float duration) {
    return detail::ValueTween<glm::vec4>(target, std::move(getter), std::move(setter), to, duration);
}

// --- sequences and killing ----------------------------------------------------

// An empty sequence bound to `owner`'s lifetime (build it with Append...).
Tween TweenSequence(GameObject& owner);
Tween TweenSequence(Component& owner);

// TweenManager::KillTweensOf for the target's engine; nothing without a
// manager. Returns how many tweens were killed.
int KillTweensOf(GameObject& target, bool complete = false);
int KillTweensOf(Component& target, bool complete = false);
int KillTweensOf(Transform& target, bool complete = false);

}  // namespace tb
