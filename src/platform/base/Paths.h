// Where the game finds its files: the authored assets (data, models, layouts)
// and the assets generated at build time (sound clips). Both default to the
// build tree's locations and can be moved with TILLBROOK_ASSET_DIR and
// TILLBROOK_GENERATED_DIR.
#pragma once
#include <filesystem>

namespace tb::Paths {

std::filesystem::path AssetDir();
std::filesystem::path GeneratedAssetDir();

}  // namespace tb::Paths
