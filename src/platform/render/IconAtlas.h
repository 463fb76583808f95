// Product icons rendered from their models into one RGBA atlas at start-up.
#pragma once
#include <cstdint>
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

}  // namespace tb
