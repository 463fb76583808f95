// The interface's pictures: every icon of assets/models/icons/icons.json,
// rendered from its model into one atlas at start-up, looked up by icon name.
#pragma once
#include <filesystem>
#include <string>

#include "platform/render/IconAtlas.h"
#include "platform/ui/UiBatchAdapter.h"

namespace tb {
class Renderer;
}

class Icons {
public:
    // Reads the icon table and bakes the atlas; false with `error` naming the
    // file and field when the table is broken or names an unknown model.
    bool Load(tb::Renderer& renderer, const std::filesystem::path& table, std::string& error);

    const tb::IconAtlas& atlas() const { return atlas_; }
    const tb::IconAtlasSprites& sprites() const { return sprites_; }
    size_t count() const { return count_; }

private:
    tb::IconAtlas atlas_;
    tb::IconAtlasSprites sprites_;
    size_t count_ = 0;
};
