// The text service (see TextSystem.h): fonts as fallback chains, shaping
// (code point -> face and glyph, advances, kerning), line breaking, best
// fit, alignment, and quads from the glyph cache.
#include "platform/text/TextSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/text/FontFace.h"
#include "platform/text/GlyphCache.h"
#include "platform/text/LineBreaker.h"
#include "platform/text/Normalize.h"
#include "platform/text/Utf8.h"

namespace tb {
namespace {

// An entry of a font's fallback chain: an index into Impl::faces plus the code point ranges it may
// serve. An empty list means no restriction.
struct ChainMember {
    int face;
    std::vector<CodeRange> only;
    bool Covers(char32_t cp) const {
        if (only.empty()) return true;
        return std::any_of(only.begin(), only.end(),
                           [cp](const CodeRange& r) { return cp >= r.first && cp <= r.last; });
    }
};

struct Resolved {
    int16_t face;  // -1: no face draws it
    uint32_t glyph;
    float advanceEm;
};

// The chain is complete before the font is stored and does not change afterwards, which keeps the
// entries in `resolved` valid.
struct LoadedFont {
    std::string name;
    std::vector<ChainMember> chain;
    int primary = 0;  // face whose line metrics and missing-glyph box the font uses
    float outlineEm = 0.0f;
    std::unordered_map<char32_t, Resolved> resolved;
};

// Rounds to the nearest whole pixel with a floor of 1, so 12.5 gives 13 and 0.3 gives 1. MetricsAt
// divides by the result and relies on it not being zero.
int RoundPixels(float v) {
    return std::max(1, static_cast<int>(std::lround(v)));
}

}  // namespace

// Chains, `faceByFile` and items refer to faces by position in `faces`, so that vector may only
// grow while the system lives. Shape fills `items`, MetricsAt breaks them into `lines`, and Emit
// reads both, so the three must run in that order for one text.
struct TextSystem::Impl {
    FontLocator locator;
    FT_Library library = nullptr;
    std::vector<std::unique_ptr<FontFace>> faces;
    std::map<std::pair<std::string, int>, int> faceByFile;
    std::vector<LoadedFont> fonts;
    GlyphAtlas atlas;
    TextStats stats;
    std::unique_ptr<GlyphCache> cache;
    // Scratch storage reused by every layout.
    std::vector<TextItem> items;
    std::vector<TextLine> lines;
    std::vector<GlyphQuad> fills;

    // If FreeType fails to start, `cache` stays null. AddFont then refuses each font, so Layout
    // returns at its font check and does not reach Emit, which dereferences the cache.
    Impl(FontLocator loc, const TextSystemOptions& o)
        : locator(std::move(loc)), atlas(o.atlasPageSize, o.atlasMaxPages) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            Log::Error("text: FreeType failed to start");
            return;
        }
        cache = std::make_unique<GlyphCache>(library, atlas, stats);
    }
    ~Impl() {
        // FT_Done_FreeType releases everything tied to the library, so the cache and the faces
        // must go before it.
        cache.reset();
        faces.clear();
        if (library) FT_Done_FreeType(library);
    }

    const LoadedFont* Font(FontId id) const {
        if (id < 0 || id >= static_cast<int>(fonts.size())) return nullptr;
        return &fonts[id];
    }

    // Takes the first chain member that both covers the code point and has a non-zero glyph index
    // for it, so chain order is the priority.
    Resolved Resolve(LoadedFont& font, char32_t cp) {
        auto it = font.resolved.find(cp);
        if (it != font.resolved.end()) return it->second;
        Resolved r{-1, 0, 0.0f};
        for (const auto& m : font.chain) {
            if (!m.Covers(cp)) continue;
            if (uint32_t g = faces[m.face]->GlyphIndex(cp)) {
                r = {static_cast<int16_t>(m.face), g, faces[m.face]->AdvanceEm(g)};
                break;
            }
        }
        // Misses are stored too, as face -1, so an undrawable code point costs one walk of the
        // chain per font.
        font.resolved.emplace(cp, r);
        return r;
    }

    // Normalises and shapes a text into `items`; missing code points are
    // collected (when asked) and drawn with the primary face's box glyph.
    void Shape(std::string_view utf8, LoadedFont& font, std::u32string* missing) {
        items.clear();
        // Composition happens before indexing, so charIndex counts normalised code points, not
        // bytes: an "e" followed by U+0301 becomes the single item U+00E9.
        std::u32string text = NormalizeNfc(DecodeUtf8(utf8));
        items.reserve(text.size());
        int prev = -1;  // last item that carries a glyph, for kerning
        for (size_t i = 0; i < text.size(); ++i) {
            TextItem item;
            item.cp = text[i];
            item.kind = ClassifyCodePoint(item.cp);
            item.breakFlags = BreakFlagsOf(item.cp);
            item.charIndex = static_cast<uint32_t>(i);
            if (item.kind == ItemKind::Glyph || item.kind == ItemKind::Space) {
                // Tabs and the wider spaces take the plain space's glyph.
                char32_t drawn = item.kind == ItemKind::Space && item.cp != 0x3000 ? U' ' : item.cp;
                // Among the spaces, only U+3000 (the ideographic space) is looked up as itself,
                // which keeps its own advance instead of the plain space's.
                Resolved r = Resolve(font, drawn);
                if (r.face < 0) {
                    if (missing) missing->push_back(item.cp);
                    // Only the local copy changes; the cached result keeps face -1, so the next
                    // occurrence is reported as missing again.
                    r = {static_cast<int16_t>(font.primary), 0, faces[font.primary]->AdvanceEm(0)};
                }
                item.face = r.face;
                item.glyph = r.glyph;
                item.advanceEm = r.advanceEm;
                // Glyph indices have meaning only inside their own face, so a pair that spans two
                // faces gets no kerning.
                if (prev >= 0 && items[prev].face == item.face)
                    item.kernEm = faces[r.face]->KerningEm(items[prev].glyph, item.glyph);
            }
            items.push_back(item);
            prev = item.face >= 0 ? static_cast<int>(items.size()) - 1 : -1;
        }
    }

    // Items are measured in em, so one shaping serves each size tried and only the line breaks are
    // redone. A box 200 wide allows 10 em at 20 pixels but 5 em at 40.
    TextMetrics MetricsAt(const LoadedFont& font, const TextStyle& style, int px) {
        const FontFace& primary = *faces[font.primary];
        float maxWidthEm = style.wrap && style.box.x > 0.0f ? style.box.x / px : 0.0f;
        BreakLines(items, maxWidthEm, lines);
        TextMetrics m;
        m.pixelSize = static_cast<float>(px);
        m.lineCount = static_cast<int>(lines.size());
        m.lineHeight = primary.LineHeightEm() * px * style.lineSpacing;
        m.ascender = primary.AscenderEm() * px;
        float widest = 0.0f;
        for (const auto& l : lines) widest = std::max(widest, l.widthEm);
        m.size = {widest * px, m.lineCount * m.lineHeight};
        if (!lines.empty()) m.lastLineWidth = lines.back().widthEm * px;
        constexpr float kSlack = 0.01f;
        // A box side of zero or less is unbounded. The slack absorbs float error from dividing the
        // box width by the pixel size and multiplying back.
        m.fits = (style.box.x <= 0.0f || m.size.x <= style.box.x + kSlack) &&
                 (style.box.y <= 0.0f || m.size.y <= style.box.y + kSlack);
        return m;
    }

    // Metrics at the asked size, or at the largest size that fits when best
    // fit is on. Leaves `lines` broken for the size returned.
    TextMetrics Fit(const LoadedFont& font, const TextStyle& style) {
        const int asked = RoundPixels(style.pixelSize);
        TextMetrics m = MetricsAt(font, style, asked);
        const bool bounded = style.box.x > 0.0f || style.box.y > 0.0f;
        if (m.fits || !style.bestFit || !bounded) return m;
        // The asked size has already failed, so the search ends one below it. A minimum above the
        // asked size is lowered to it, which leaves the range empty.
        int lo = std::min(RoundPixels(style.minPixelSize), asked), hi = asked - 1;
        int best = -1;
        // Binary search, which assumes that sizes below a fitting one fit too. With a range of 10
        // to 39 and 23 the largest that fits, it tries 24, 16, 20, 22 and 23.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (MetricsAt(font, style, mid).fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // The last size tried may not be the best one, so `lines` is broken again for the size
        // returned. When no size fitted, the minimum is used and `fits` stays false.
        return MetricsAt(font, style, best > 0 ? best : std::min(RoundPixels(style.minPixelSize), asked));
    }

    // Quads for the current `lines` at the metrics' size. Returns false when
    // the atlas was reset part-way (earlier quads then point at stale pixels).
    bool Emit(const LoadedFont& font, const TextStyle& style, const TextMetrics& m, TextLayout& out) {
        const uint32_t generation = atlas.Generation();
        const int px = static_cast<int>(m.pixelSize);
        const float outlinePx = style.outlineWidth ? *style.outlineWidth : font.outlineEm * px;
        // Rounds to quarter pixels and converts to 1/64 pixel units, so nearby widths ask for the
        // same bitmap: 1.3 pixels gives 5 quarters, or 80. Negative widths become 0, which means
        // no outline.
        const int outline26 = std::clamp(static_cast<int>(std::lround(outlinePx * 4.0f)) * 16, 0, 0xFFFF);
        const FontFace& primary = *faces[font.primary];
        const float inkHeight = (primary.AscenderEm() - primary.DescenderEm()) * px;
        const float invPage = 1.0f / atlas.PageSize();

        float top = 0.0f;
        if (style.alignV == TextAlignV::Middle) top = (style.box.y - m.size.y) * 0.5f;
        if (style.alignV == TextAlignV::Bottom) top = style.box.y - m.size.y;
        out.origin = {0.0f, top};
        out.quads.clear();
        out.lines.clear();
        fills.clear();

        auto place = [&](const CachedGlyph& g, float ox, float oy, GlyphLayer layer, uint32_t charIndex,
                         std::vector<GlyphQuad>& into) {
            if (g.slot.rect.Empty()) return;
            const AtlasRect& r = g.slot.rect;
            GlyphQuad q;
            q.x0 = ox + g.left;
            q.y0 = oy - g.top;
            q.x1 = q.x0 + r.width;
            q.y1 = q.y0 + r.height;
            q.u0 = r.x * invPage;
            q.v0 = r.y * invPage;
            q.u1 = (r.x + r.width) * invPage;
            q.v1 = (r.y + r.height) * invPage;
            q.page = static_cast<uint16_t>(g.slot.page);
            q.layer = layer;
            q.charIndex = charIndex;
            into.push_back(q);
        };

        for (size_t li = 0; li < lines.size(); ++li) {
            const TextLine& line = lines[li];
            const float lineWidth = line.widthEm * px;
            float x = 0.0f;
            if (style.alignH == TextAlignH::Center) x = (style.box.x - lineWidth) * 0.5f;
            if (style.alignH == TextAlignH::Right) x = style.box.x - lineWidth;
            if (li == 0) out.origin.x = x;
            // Centres the ink in the line: with a 30 pixel line, an ascender of 16 and a descender
            // of -4, the 20 pixels of ink start 5 down and the baseline falls at 21.
            const float baseline =
                top + li * m.lineHeight + (m.lineHeight - inkHeight) * 0.5f + primary.AscenderEm() * px;
            const float oy = std::round(baseline);
            TextLineInfo info;
            // A line that begins past the last item has no item to ask. The item count serves
            // instead, because each code point yields exactly one item.
            info.firstChar = line.begin < static_cast<int>(items.size())
                                 ? items[line.begin].charIndex
                                 : static_cast<uint32_t>(items.size());
            info.endChar = line.end > line.begin ? items[line.end - 1].charIndex + 1 : info.firstChar;
            info.x = x;
            info.width = lineWidth;
            info.baseline = oy;
            out.lines.push_back(info);
            float pen = x;
            for (int i = line.begin; i < line.end; ++i) {
                const TextItem& it = items[i];
                if (it.face < 0) continue;
                // kernEm belongs to the pair with the preceding item, which for the first item of
                // a line sits on another line.
                if (i > line.begin) pen += it.kernEm * px;
                // Only the drawn position is rounded; the pen keeps its fraction so that errors do
                // not add up. Advances of 7.4 draw at 0, 7 and 15.
                const float ox = std::round(pen);
                FontFace& face = *faces[it.face];
                if (it.kind == ItemKind::Glyph) {
                    if (outline26 > 0)
                        place(cache->Get(face, it.face, it.glyph, px, outline26, GlyphLayer::Outline), ox, oy,
                              GlyphLayer::Outline, it.charIndex, out.quads);
                    place(cache->Get(face, it.face, it.glyph, px, 0, GlyphLayer::Fill), ox, oy,
                          GlyphLayer::Fill, it.charIndex, fills);
                }
                pen += it.advanceEm * px;
            }
        }
        // Outlines go before all fills, so a glyph's outline cannot cover its neighbour's fill
        // when the quads are drawn in order.
        out.quads.insert(out.quads.end(), fills.begin(), fills.end());
        out.atlasGeneration = atlas.Generation();
        return atlas.Generation() == generation;
    }
};

TextSystem::TextSystem(FontLocator locator, TextSystemOptions options)
    : impl_(std::make_unique<Impl>(std::move(locator), options)) {}

TextSystem::~TextSystem() = default;

std::optional<FontId> TextSystem::AddFont(const FontSpec& fontSpec, std::string& error) {
    Impl& s = *impl_;
    if (!s.library) {
        error = "FreeType is not available";
        return std::nullopt;
    }
    if (fontSpec.faces.empty()) {
        error = fmt::format("font '{}' lists no faces", fontSpec.name);
        return std::nullopt;
    }
    LoadedFont font;
    font.name = fontSpec.name;
    font.outlineEm = fontSpec.outlineEm;
    font.primary = -1;
    for (const auto& f : fontSpec.faces) {
        std::filesystem::path path = s.locator.Find(f.file);
        if (path.empty()) {
            std::string where;
            for (const auto& d : s.locator.Dirs()) where += (where.empty() ? "" : ", ") + d.string();
            error = fmt::format("font file '{}' (font '{}') not found in {}", f.file, fontSpec.name,
                                where.empty() ? std::string("no font folder") : where);
            if (!f.package.empty()) error += fmt::format("; it comes with the package {}", f.package);
            return std::nullopt;
        }
        auto key = std::make_pair(path.string(), f.faceIndex);
        int faceId;
        if (auto it = s.faceByFile.find(key); it != s.faceByFile.end()) {
            faceId = it->second;
        } else {
            std::string faceError;
            auto face = FontFace::Open(s.library, path, f.faceIndex, faceError);
            if (!face) {
                error = fmt::format("font '{}': {}", fontSpec.name, faceError);
                return std::nullopt;
            }
            faceId = static_cast<int>(s.faces.size());
            // Resolved::face is an int16_t, with -1 taken for a miss, so a larger id could not be
            // stored there.
            if (faceId > INT16_MAX) {
                error = "too many font faces";
                return std::nullopt;
            }
            // The face is kept even if a later one of this font fails to load, so a retry finds it
            // in `faceByFile`.
            s.faces.push_back(std::move(face));
            s.faceByFile.emplace(key, faceId);
        }
        font.chain.push_back({faceId, f.only});
        // The first face without ranges becomes the primary, so a face listed for a few symbols
        // does not set the line height. If all have ranges, the first in the chain is taken below.
        if (font.primary < 0 && f.only.empty()) font.primary = faceId;
    }
    if (font.primary < 0) font.primary = font.chain.front().face;
    s.fonts.push_back(std::move(font));
    return static_cast<FontId>(s.fonts.size() - 1);
}

bool TextSystem::AddStandardFonts(std::string& error) {
    for (const auto& fontSpec : StandardFonts()) {
        if (!AddFont(fontSpec, error)) return false;
    }
    return true;
}

std::optional<FontId> TextSystem::FindFont(std::string_view name) const {
    for (size_t i = 0; i < impl_->fonts.size(); ++i) {
        if (impl_->fonts[i].name == name) return static_cast<FontId>(i);
    }
    return std::nullopt;
}

int TextSystem::FontCount() const {
    return static_cast<int>(impl_->fonts.size());
}

std::vector<std::string> TextSystem::FaceNames(FontId font) const {
    std::vector<std::string> names;
    if (const LoadedFont* f = impl_->Font(font)) {
        for (const auto& m : f->chain) names.push_back(impl_->faces[m.face]->FamilyName());
    }
    return names;
}

// Returns a chain position, not an index into `faces`. A face may be listed twice with different
// ranges, so Covers is checked again to pick an entry that serves the code point.
std::optional<int> TextSystem::FaceFor(FontId font, char32_t cp) {
    if (!impl_->Font(font)) return std::nullopt;
    LoadedFont& f = impl_->fonts[font];
    Resolved r = impl_->Resolve(f, cp);
    for (size_t i = 0; i < f.chain.size(); ++i) {
        if (f.chain[i].face == r.face && f.chain[i].Covers(cp)) return static_cast<int>(i);
    }
    return std::nullopt;
}

TextLayout TextSystem::Layout(std::string_view utf8, const TextStyle& style) {
    TextLayout out;
    Layout(utf8, style, out);
    return out;
}

void TextSystem::Layout(std::string_view utf8, const TextStyle& style, TextLayout& out) {
    Impl& s = *impl_;
    ++s.stats.layouts;
    // Cleared before the font check, so an unknown font gives an empty layout and not the previous
    // text.
    out.quads.clear();
    out.lines.clear();
    out.missing.clear();
    out.metrics = {};
    out.origin = {0.0f, 0.0f};
    out.atlasGeneration = s.atlas.Generation();
    if (!s.Font(style.font)) {
        Log::Warn("text: layout asked for unknown font {}", style.font);
        return;
    }
    LoadedFont& font = s.fonts[style.font];
    s.Shape(utf8, font, &out.missing);
    out.metrics = s.Fit(font, style);
    // A reset part-way leaves earlier quads stale, so the whole text is emitted once more from the
    // same items and lines. Emit clears its output first, so nothing is doubled.
    if (!s.Emit(font, style, out.metrics, out) && !s.Emit(font, style, out.metrics, out))
        Log::Warn("text: a text of {} characters needs more than the whole glyph atlas", s.items.size());
}

TextMetrics TextSystem::Measure(std::string_view utf8, const TextStyle& style) {
    Impl& s = *impl_;
    if (!s.Font(style.font)) return {};
    LoadedFont& font = s.fonts[style.font];
    s.Shape(utf8, font, nullptr);
    return s.Fit(font, style);
}

std::u32string TextSystem::MissingGlyphs(std::string_view utf8, FontId font) {
    std::u32string missing;
    if (!impl_->Font(font)) return missing;
    // Repeats are kept: a missing code point that occurs twice in the text appears twice in the
    // result.
    impl_->Shape(utf8, impl_->fonts[font], &missing);
    return missing;
}

GlyphAtlas& TextSystem::Atlas() {
    return impl_->atlas;
}
const GlyphAtlas& TextSystem::Atlas() const {
    return impl_->atlas;
}
const TextStats& TextSystem::Stats() const {
    return impl_->stats;
}

}  // namespace tb
