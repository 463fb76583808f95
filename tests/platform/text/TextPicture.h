// Test helper: draws a laid-out text into a PNG so a person can look at it.
#pragma once
#include <filesystem>

#include "platform/text/TextImage.h"

namespace test {

// Writes the image as a PNG; false when the file cannot be written.
bool WritePng(const tb::RgbaImage& image, const std::filesystem::path& path);

// Folder for pictures worth looking at: $TILLBROOK_TEXT_PREVIEW_DIR when
// set, otherwise `fallback` (a test's temporary folder).
std::filesystem::path PreviewDir(const std::filesystem::path& fallback);

}  // namespace test
