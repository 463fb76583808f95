// The gallery: a view of every model and every interface icon, for
// reviewing the art. Models stand on a meadow in pages of twenty, each
// with its name, and the camera glides from page to page like the farm's
// follow camera; the last pages are grids of the icon atlas. Pages turn by
// themselves every few seconds, or with the arrow keys.
#pragma once

struct Options;
struct Platform;

// Seconds each page stays before the next one (automatic turning).
inline constexpr double kGalleryPageSeconds = 3.0;

// Runs in the program's window (or offscreen); with --frames N it stops
// after N frames and saves --screenshot if given. Returns the exit code.
int RunGallery(Platform& platform, const Options& options);
