// What the interface canvas measured when it started: whether the screen is
// wider than the tall phone shape, and whether this is a desktop build
// (keyboard hints, keys). The values belong to the running game
// (Engine::PerGame): both read true until its canvas has started, again once
// the canvas is gone, and with no game running, so a new game never sees an
// old game's values.
#pragma once

struct CanvasHelper {
    static bool LandScape();
    static void SetLandScape(bool value);
    static bool IsPC();
    static void SetIsPC(bool value);

    // True on phone builds.
    static bool IsMobilePlatform();
    // Back to "not measured yet" (both true).
    static void Reset();
};
