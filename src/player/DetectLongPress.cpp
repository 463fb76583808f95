#include "player/DetectLongPress.h"

#include "platform/scene/Engine.h"

void DetectLongPress::Run() {
    // A snapshot: a callback may change the list.
    const auto callbacks = onPressedOverSeconds;
    for (const auto& fn : callbacks)
        if (fn) fn();
}

void DetectLongPress::OnPointerDown(const tb::PointerEventData&) {
    Stop();
    Run();
    tb::Scheduler& scheduler = engine().scheduler();
    disposableDelay = scheduler.Timer(*this, tb::Until::Inactive, kHoldDelay, [this] {
        // The first repeat comes as the delay ends, then one every `seconds`.
        disposable = engine().scheduler().Interval(*this, tb::Until::Inactive, double(seconds), [this] { Run(); }, 0.0);
    });
}

void DetectLongPress::OnPointerUp(const tb::PointerEventData&) { Stop(); }

void DetectLongPress::OnPointerExit(const tb::PointerEventData&) { Stop(); }

void DetectLongPress::OnDisable() { Stop(); }

void DetectLongPress::Stop() {
    disposable.Dispose();
    disposableDelay.Dispose();
}
