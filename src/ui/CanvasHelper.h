// What the interface canvas measured when it started: whether the screen is
// wider than the tall phone shape, and whether this is a desktop build
// (keyboard hints, keys). Both read true until the canvas has started, and
// again once it is gone, so a new game never sees an old game's values.
#pragma once

struct CanvasHelper {
    static bool LandScape;
    static bool IsPC;

    // True on phone builds.
    static bool IsMobilePlatform();
    // Back to "not measured yet" (both true).
    static void Reset();
};
