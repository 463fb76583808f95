// The interface's pictures: every icon of assets/models/icons/icons.json,
// rendered from its model into one atlas, looked up by icon name. The build
// renders the atlas once (tools/iconbake) into the generated folder; the
// game takes that file when it was made from the very models it has loaded
// and renders the atlas itself otherwise.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/render/IconAtlas.h"
#include "platform/ui/UiBatchAdapter.h"

namespace tb {
class Renderer;
}

class Icons {
public:
    // Reads the icon table and makes the atlas; false with `error` naming the
    // file and field when the table is broken or names an unknown model.
    // `prebuilt` (optional) is an atlas file written by SavePrebuilt: used
    // when it matches the table and the loaded models, else the atlas is
    // rendered now and the reason logged.
    bool Load(tb::Renderer& renderer, const std::filesystem::path& table, std::string& error,
              const std::filesystem::path& prebuilt = {});
    // Writes the atlas with its pixels for a later Load; false with `error`.
    // Needs KeepPixels(true) before Load.
    bool SavePrebuilt(const std::filesystem::path& file, std::string& error) const;
    // Once the atlas is a texture its CPU copy is dropped, unless kept here.
    void KeepPixels(bool keep) { keepPixels_ = keep; }

    const tb::IconAtlas& atlas() const { return atlas_; }
    const tb::IconAtlasSprites& sprites() const { return sprites_; }
    size_t count() const { return count_; }
    bool fromPrebuilt() const { return fromPrebuilt_; }
    // Of the icon table and the icon models' names and meshes: what the
    // pixels come from.
    uint64_t fingerprint() const { return fingerprint_; }

private:
    bool LoadPrebuilt(tb::Renderer& renderer, const std::filesystem::path& file, std::string& why);

    tb::IconAtlas atlas_;
    tb::IconAtlasSprites sprites_;
    size_t count_ = 0;
    uint64_t fingerprint_ = 0;  // of the table, the models' names and meshes
    bool fromPrebuilt_ = false;
    bool keepPixels_ = false;
};
