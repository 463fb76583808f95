// Shared by the reward popups and the shop pages. The gentle pulse of a reward popup's button: scale to 1.1 in half a
// second (OutBounce), then back to 1 in half a second.
#pragma once
#include <functional>

#include "platform/scene/GameObject.h"

// Starts one pulse on `target` and runs `onShrink` when the shrink begins.
void PulseOnce(const tb::Handle<tb::GameObject>& target, std::function<void()> onShrink = {});

inline constexpr double kRewardPulseSeconds = 3.5;  // between two pulses

class BaseUI;
// The shop's pages take each other's place at once: hide `from`, show `to`.
void SwitchPage(const tb::Handle<BaseUI>& from, const tb::Handle<BaseUI>& to);
