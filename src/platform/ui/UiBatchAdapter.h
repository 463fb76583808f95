// Feeds the toolkit's draw list to the renderer's UI batcher, keeps the
// text layer's glyph atlas pages uploaded as coverage textures, and looks
// sprites up in the baked icon atlas. The only toolkit file that knows
// render types; headless runs never need it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/render/IconAtlas.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiServices.h"

namespace tb {

class GlyphAtlas;
class Renderer;
class UiBatch;
struct UiDrawList;

class UiBatchAdapter {
public:
    explicit UiBatchAdapter(Renderer& renderer) : renderer_(renderer) {}
    ~UiBatchAdapter();
    UiBatchAdapter(const UiBatchAdapter&) = delete;
    UiBatchAdapter& operator=(const UiBatchAdapter&) = delete;

    // Creates a texture for every new page and sends the dirty part of
    // every changed one; call once a frame before Submit.
    void SyncGlyphAtlas(GlyphAtlas& atlas);
    TextureId GlyphPageTexture(int page) const;

    // Every item in order: clip rectangles, transforms of rotated items,
    // boxes, sprites and glyph runs (outline layer first).
    void Submit(const UiDrawList& list, UiBatch& batch) const;

private:
    Renderer& renderer_;
    std::vector<TextureId> pages_;
    mutable std::vector<uint8_t> scratch_;
};

// Sprites by name: the product icons of the baked atlas plus any added
// pictures.
class IconAtlasSprites : public UiSpriteLookup {
public:
    explicit IconAtlasSprites(const IconAtlas* atlas = nullptr) : atlas_(atlas) {}
    void SetAtlas(const IconAtlas* atlas) { atlas_ = atlas; }
    void Add(std::string name, const SpriteInfo& info) { extra_[std::move(name)] = info; }
    std::optional<SpriteInfo> FindSprite(std::string_view name) const override;

private:
    const IconAtlas* atlas_;
    std::map<std::string, SpriteInfo, std::less<>> extra_;
};

}  // namespace tb
