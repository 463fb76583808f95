/*
 * Looks up each folder in the environment on every call and falls back to the built-in path.
 */
#include "platform/base/Paths.h"

#include <cstdlib>

namespace tb::Paths {
namespace {

std::filesystem::path FromEnv(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (v && *v) return v;
    return fallback;
}

}  // namespace

std::filesystem::path AssetDir() { return FromEnv("TILLBROOK_ASSET_DIR", TILLBROOK_ASSET_DIR_BUILT_IN); }

std::filesystem::path GeneratedAssetDir() {
    return FromEnv("TILLBROOK_GENERATED_DIR", TILLBROOK_GENERATED_DIR_BUILT_IN);
}

}  // namespace tb::Paths
