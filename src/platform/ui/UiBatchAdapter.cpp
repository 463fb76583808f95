// Draw list -> UI batcher, glyph page uploads, icon atlas look-ups.
#include "platform/ui/UiBatchAdapter.h"

#include <algorithm>
#include <span>

#include "platform/render/Renderer.h"
#include "platform/render/UiBatch.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

namespace {
// Carries the draw list and the glyph atlas over to the renderer's types. SyncGlyphAtlas keeps one
// texture per atlas page, at the same index in pages_, and Submit looks those textures up while it
// replays the items, so the sync has to come first. IconAtlasSprites is separate and answers
// sprite look-ups by name.
UiRect ToRect(const UiRectF& r) { return {r.x, r.y, r.w, r.h}; }
}  // namespace

// The textures belong to this adapter, so the renderer must outlive it.
UiBatchAdapter::~UiBatchAdapter() {
    for (TextureId t : pages_)
        if (t) renderer_.DestroyTexture(t);
}

void UiBatchAdapter::SyncGlyphAtlas(GlyphAtlas& atlas) {
    for (int i = 0; i < atlas.PageCount(); ++i) {
        const AtlasPage& page = atlas.Page(i);
        if (i >= int(pages_.size())) {
            // A new page is sent whole, so its dirty rectangle does not matter.
            pages_.push_back(renderer_.CreateTexture(page.size, page.size, TextureFormat::R8, page.pixels.data()));
            atlas.MarkUploaded(i);
            continue;
        }
        if (!page.dirty) continue;
        const AtlasRect& r = page.dirtyRect;
        if (!r.Empty()) {
            // The dirty rows are packed tightly before upload. For a 3 by 2 area at (10, 4) on a
            // page 256 wide, the rows start at pixels 1034 and 1290 and land at 0 and 3.
            scratch_.resize(size_t(r.width) * size_t(r.height));
            for (int y = 0; y < r.height; ++y)
                std::copy_n(&page.pixels[size_t(r.y + y) * size_t(page.size) + size_t(r.x)], r.width,
                            &scratch_[size_t(y) * size_t(r.width)]);
            renderer_.UpdateTexture(pages_[size_t(i)], r.x, r.y, r.width, r.height, scratch_.data());
        }
        atlas.MarkUploaded(i);
    }
}

// Gives 0 for a page that has not been synced yet.
TextureId UiBatchAdapter::GlyphPageTexture(int page) const {
    return page >= 0 && page < int(pages_.size()) ? pages_[size_t(page)] : 0;
}

void UiBatchAdapter::Submit(const UiDrawList& list, UiBatch& batch) const {
    int clip = -1;
    std::vector<UiGlyph> run;
    for (const UiDrawItem& item : list.items) {
        // Clips replace each other and do not nest: the old one is popped before the next is
        // pushed, and a run of items with the same clip shares one push.
        if (item.clip != clip) {
            if (clip >= 0) batch.PopClip();
            clip = item.clip;
            if (clip >= 0) batch.PushClip(ToRect(list.clips[size_t(clip)]));
        }
        // Pushed inside the clip and popped at the end of the same item, so the pushes stay
        // balanced when the clip changes.
        if (item.transform >= 0) batch.PushTransform(list.transforms[size_t(item.transform)]);
        switch (item.kind) {
            case UiDrawKind::Box:
                batch.Box({ToRect(item.rect), item.color, item.cornerRadius, item.borderWidth, item.borderColor});
                break;
            case UiDrawKind::Sprite: {
                UiImage img;
                img.rect = ToRect(item.rect);
                img.texture = item.texture;
                img.uv = {item.uvMin, item.uvMax};
                img.tint = item.color;
                img.radius = item.cornerRadius;
                img.fillAmount = item.radialFill;
                batch.Image(img);
                break;
            }
            case UiDrawKind::Text: {
                const auto glyphs = std::span(list.glyphs).subspan(item.firstGlyph, item.glyphCount);
                // The whole outline goes first, so that no glyph's outline covers the fill of its
                // neighbour.
                for (bool outline : {true, false}) {
                    const glm::vec4& color = outline ? item.outlineColor : item.color;
                    int page = -1;
                    run.clear();
                    auto flush = [&] {
                        if (!run.empty()) batch.Glyphs(GlyphPageTexture(page), run, color);
                        run.clear();
                    };
                    for (const UiDrawGlyph& g : glyphs) {
                        if (g.outline != outline) continue;
                        // One Glyphs call takes one texture, so a page change ends the run: pages
                        // 0, 0, 1 make two calls. The first flush finds an empty run and sends
                        // nothing.
                        if (g.page != page) {
                            flush();
                            page = g.page;
                        }
                        run.push_back({ToRect(g.rect), {g.uvMin, g.uvMax}});
                    }
                    // Sends the last run, which no page change has ended.
                    flush();
                }
                break;
            }
        }
        if (item.transform >= 0) batch.PopTransform();
    }
    if (clip >= 0) batch.PopClip();
}

std::optional<SpriteInfo> IconAtlasSprites::FindSprite(std::string_view name) const {
    // Added pictures win over atlas icons of the same name, and are found even without an atlas.
    if (auto it = extra_.find(name); it != extra_.end()) return it->second;
    if (!atlas_) return std::nullopt;
    const auto uv = atlas_->Find(name);
    if (!uv) return std::nullopt;
    SpriteInfo s;
    s.texture = atlas_->texture;
    s.uvMin = uv->min;
    s.uvMax = uv->max;
    // Every atlas icon reports the same square cell size.
    s.pixelSize = glm::vec2(float(atlas_->cellSize));
    return s;
}

}  // namespace tb
