// Repeats a button's work while it is held: the callbacks run once when the
// pointer goes down, and after one second of holding they run again at
// once and then every `seconds` until the pointer comes up or leaves the
// button. Sits beside the Button on the same object (every handler of the
// pressed object hears the press).
#pragma once
#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/time/Scheduler.h"
#include "platform/ui/PointerEvents.h"

class DetectLongPress : public tb::Component, public tb::IPointerHandler {
    TB_COMPONENT(DetectLongPress)
public:
    static constexpr double kHoldDelay = 1.0;

    float seconds = 0.1f;                                    // repeat interval
    std::vector<std::function<void()>> onPressedOverSeconds;  // run on press and on every repeat
    tb::Subscription disposable;                             // the repeating tick
    tb::Subscription disposableDelay;                        // the one-second delay

    void OnPointerDown(const tb::PointerEventData& e) override;
    void OnPointerUp(const tb::PointerEventData& e) override;
    void OnPointerExit(const tb::PointerEventData& e) override;
    void OnDisable() override;

private:
    void Run();
    void Stop();
};
