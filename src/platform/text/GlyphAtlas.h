// CPU-side glyph atlas: square pages of 8-bit coverage filled by shelf
// packing. The renderer uploads a page as a single-channel texture whenever
// its dirty flag is set (only the dirty rectangle needs sending) and then
// calls MarkUploaded. When every page is full the owner resets the atlas:
// all pages are cleared and Generation() increases, so anything holding
// atlas coordinates from before knows to lay its text out again.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace tb {

struct AtlasRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

struct AtlasPage {
    int size = 0;                 // width and height in pixels
    std::vector<uint8_t> pixels;  // size * size coverage values, row 0 at the top (v = 0)
    bool dirty = true;            // changed since the renderer last uploaded it
    AtlasRect dirtyRect;          // the changed part (whole page after a reset)
};

// A place in the atlas: the rectangle holds the glyph's pixels and is kept
// `kPadding` empty pixels away from its neighbours so filtering never bleeds.
struct AtlasSlot {
    int page = 0;
    AtlasRect rect;
};

class GlyphAtlas {
public:
    static constexpr int kPadding = 1;

    explicit GlyphAtlas(int pageSize = 1024, int maxPages = 8);

    int PageSize() const { return pageSize_; }
    int MaxPages() const { return maxPages_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    const AtlasPage& Page(int index) const { return pages_[index].page; }
    // The renderer has sent the page to the GPU: clears its dirty flag.
    void MarkUploaded(int index);
    bool AnyDirty() const;
    // Increases whenever Reset() drops the atlas contents.
    uint32_t Generation() const { return generation_; }
    // Pixels taken by slots (padding included), over all pages.
    int64_t UsedArea() const { return usedArea_; }

    // Reserves a width x height rectangle, opening a page when needed; none
    // when every page is full or the rectangle is larger than a page.
    std::optional<AtlasSlot> Allocate(int width, int height);
    // Copies coverage rows into a slot (pitch: bytes between source rows).
    void Write(const AtlasSlot& slot, const uint8_t* source, int pitch);
    // Drops every slot and clears the pages (they stay allocated).
    void Reset();

private:
    struct Shelf {
        int y;
        int height;
        int x;  // next free column
    };
    struct PageState {
        AtlasPage page;
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
    };
    std::optional<AtlasSlot> AllocateIn(int pageIndex, int width, int height);
    void MarkDirty(PageState& p, const AtlasRect& r);

    int pageSize_;
    int maxPages_;
    std::vector<PageState> pages_;
    uint32_t generation_ = 0;
    int64_t usedArea_ = 0;
};

}  // namespace tb
