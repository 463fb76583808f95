// Product icons rendered from their models into one RGBA atlas, and the
// atlas as a file (so the build can render it once for every start).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace tb {

struct IconAtlas {
    TextureId texture = 0;  // 0 with the null renderer
    int width = 0, height = 0, cellSize = 0;
    std::map<std::string, UvRect, std::less<>> cells;  // by model name
    std::vector<uint8_t> pixels;  // RGBA, top row first (empty with the null renderer)

    std::optional<UvRect> Find(std::string_view name) const;
};

// Writes the atlas (cells and pixels) with the fingerprint of what it was
// rendered from; false with `error`. Written aside and moved in place, so a
// reader never sees half a file.
bool WriteIconAtlasFile(const std::filesystem::path& file, const IconAtlas& atlas, uint64_t fingerprint,
                        std::string& error);
// Reads a file of WriteIconAtlasFile into `atlas` (no texture) when its
// fingerprint is `fingerprint`; false with `why` (unreadable, another kind
// of file, made from something else, damaged or cut short).
bool ReadIconAtlasFile(const std::filesystem::path& file, uint64_t fingerprint, IconAtlas& atlas, std::string& why);

}  // namespace tb
