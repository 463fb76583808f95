// Shelf packing into atlas pages (see GlyphAtlas.h). A glyph goes on the
// shelf whose height wastes the least, as long as the waste stays under a
// quarter of the shelf; otherwise a new shelf is opened below the last one.
#include "platform/text/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace tb {

// Hands out padded rectangles from a growing list of square pages and tracks which part of each
// page has changed since its last upload. Allocate tries the existing pages in order and opens
// another only when none has room; Write then copies coverage into the slot and widens the page's
// dirty rectangle. Slots are not freed one by one: space comes back only through Reset, which also
// raises the generation, so a slot from before a Reset must not be used after it.
GlyphAtlas::GlyphAtlas(int pageSize, int maxPages) : pageSize_(pageSize), maxPages_(std::max(1, maxPages)) {}

void GlyphAtlas::MarkUploaded(int index) {
    auto& p = pages_[index].page;
    p.dirty = false;
    p.dirtyRect = {};
}

bool GlyphAtlas::AnyDirty() const {
    return std::any_of(pages_.begin(), pages_.end(), [](const PageState& p) { return p.page.dirty; });
}

std::optional<AtlasSlot> GlyphAtlas::Allocate(int width, int height) {
    const int w = width + 2 * kPadding;
    const int h = height + 2 * kPadding;
    if (width < 0 || height < 0 || w > pageSize_ || h > pageSize_) return std::nullopt;
    for (int i = 0; i < PageCount(); ++i) {
        if (auto slot = AllocateIn(i, w, h)) return slot;
    }
    if (PageCount() >= maxPages_) return std::nullopt;
    PageState fresh;
    fresh.page.size = pageSize_;
    fresh.page.pixels.assign(static_cast<size_t>(pageSize_) * pageSize_, 0);
    fresh.page.dirty = true;
    fresh.page.dirtyRect = {0, 0, pageSize_, pageSize_};
    pages_.push_back(std::move(fresh));
    // An empty page cannot refuse this, since w and h were checked against the page size above.
    return AllocateIn(PageCount() - 1, w, h);
}

std::optional<AtlasSlot> GlyphAtlas::AllocateIn(int pageIndex, int w, int h) {
    PageState& p = pages_[pageIndex];
    Shelf* best = nullptr;
    for (auto& s : p.shelves) {
        if (s.height < h || s.x + w > pageSize_) continue;
        // Keeps low glyphs off tall shelves: a shelf 40 high takes padded heights from 30 up, as
        // 40 / 4 = 10 rows may be wasted. The floor of 2 lets a shelf 6 high still take a height
        // of 4.
        if (s.height - h > std::max(2, s.height / 4)) continue;
        if (!best || s.height < best->height) best = &s;
    }
    if (!best) {
        if (p.nextShelfY + h > pageSize_) return std::nullopt;
        p.shelves.push_back({p.nextShelfY, h, 0});
        p.nextShelfY += h;
        best = &p.shelves.back();
    }
    AtlasSlot slot{pageIndex, {best->x + kPadding, best->y + kPadding, w - 2 * kPadding, h - 2 * kPadding}};
    best->x += w;
    usedArea_ += static_cast<int64_t>(w) * h;
    return slot;
}

void GlyphAtlas::Write(const AtlasSlot& slot, const uint8_t* source, int pitch) {
    PageState& p = pages_[slot.page];
    const AtlasRect& r = slot.rect;
    for (int row = 0; row < r.height; ++row) {
        std::memcpy(&p.page.pixels[static_cast<size_t>(r.y + row) * pageSize_ + r.x], source + row * pitch,
                    r.width);
    }
    MarkDirty(p, r);
}

void GlyphAtlas::MarkDirty(PageState& p, const AtlasRect& r) {
    if (r.Empty()) return;
    AtlasRect& d = p.page.dirtyRect;
    if (!p.page.dirty || d.Empty()) {
        d = r;
    } else {
        // Grows to the bounding box of both, so unchanged pixels between them are included: (1, 1,
        // 10, 10) and (50, 1, 10, 10) give (1, 1, 59, 10).
        int x0 = std::min(d.x, r.x), y0 = std::min(d.y, r.y);
        int x1 = std::max(d.x + d.width, r.x + r.width), y1 = std::max(d.y + d.height, r.y + r.height);
        d = {x0, y0, x1 - x0, y1 - y0};
    }
    p.page.dirty = true;
}

void GlyphAtlas::Reset() {
    for (auto& p : pages_) {
        std::fill(p.page.pixels.begin(), p.page.pixels.end(), 0);
        p.shelves.clear();
        p.nextShelfY = 0;
        p.page.dirty = true;
        p.page.dirtyRect = {0, 0, pageSize_, pageSize_};
    }
    usedArea_ = 0;
    ++generation_;
}

}  // namespace tb
