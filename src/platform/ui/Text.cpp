// Text labels: style from the component's fields, measurement for layout,
// cached glyph layouts for drawing.
#include "platform/ui/Text.h"

#include <cmath>

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/UiSystem.h"

namespace tb {

namespace {
// Turns a label's fields into a text style, measures the text for layout and writes its glyph
// quads to the draw list. Measure, GetLayoutSizes and AppendDraw share StyleFor, with scale 1 for
// canvas units and the canvas scale for pixels. For a wrapped best-fit label StyleFor also asks
// AvoidScrapLine for a lower size limit. AppendDraw keeps its last glyph layout and makes a new
// one when the hash of its inputs changes.
TextAlignH AlignH(TextAnchor a) {
    // TextAnchor is taken as three rows of three: value 5 gives column 2 (right) here and row 1
    // (middle) in AlignV, so the enum must stay ordered row by row.
    const int col = static_cast<int>(a) % 3;
    return col == 0 ? TextAlignH::Left : col == 1 ? TextAlignH::Center : TextAlignH::Right;
}
TextAlignV AlignV(TextAnchor a) {
    const int row = static_cast<int>(a) / 3;
    return row == 0 ? TextAlignV::Top : row == 1 ? TextAlignV::Middle : TextAlignV::Bottom;
}
}  // namespace

// Null when there is no UiSystem service or it has no text engine, so the result must be checked
// before use.
UiTextEngine* Text::Engine() const {
    UiSystem* ui = engine().GetService<UiSystem>();
    return ui ? ui->textEngine() : nullptr;
}

// Sizes are multiplied by scale (32 at scale 1.5 gives 48), but box is not: the caller passes it
// in scaled units already. forMeasure switches best fit off, so layout sizing works from fontSize
// and not from a box that is still being worked out.
TextStyle Text::StyleFor(UiTextEngine& te, float scale, glm::vec2 box, bool forMeasure) const {
    TextStyle st;
    if (auto id = te.FindFont(font)) {
        st.font = *id;
    } else if (!warnedFont_) {
        // st.font keeps its default. Drawing comes through here again and again, so the flag
        // limits a label to one warning.
        warnedFont_ = true;
        Log::Warn("ui: unknown font '{}' on '{}'; using the first font", font, gameObject().Path());
    }
    const bool fit = bestFit && !forMeasure;
    st.pixelSize = (fit ? bestFitMaxSize : fontSize) * scale;
    st.bestFit = fit;
    st.minPixelSize = bestFitMinSize * scale;
    if (outlineWidth > 0.0f) st.outlineWidth = outlineWidth * scale;
    st.alignH = AlignH(alignment);
    st.alignV = AlignV(alignment);
    st.box = box;
    st.wrap = wrap;
    st.lineSpacing = lineSpacing;
    // Must come last, because AvoidScrapLine measures with the finished style. It needs a bounded
    // width to judge the last line against.
    if (fit && wrap && box.x > 0.0f) st.pixelSize = AvoidScrapLine(te, st);
    return st;
}

float Text::AvoidScrapLine(UiTextEngine& te, const TextStyle& style) const {
    // Best fit keeps the largest size that fits, even when that leaves a
    // lone character or short word on the last line. Then a slightly smaller
    // size that saves that line reads better, as long as it stays within
    // the label's minimum.
    const TextMetrics m = te.Measure(text, style);
    // In a box 300 wide the limit is 60, so a last line of 40 goes on to the search. The early
    // return hands back the upper size limit unchanged, not the size that best fit picked.
    if (m.lineCount < 2 || !m.fits || m.lastLineWidth >= kScrapLineShare * style.box.x) return style.pixelSize;
    TextStyle line = style;
    // Measured without wrap or bounds at the picked size, to get the length of the whole text as
    // one line.
    line.bestFit = false;
    line.wrap = false;
    line.box = {0.0f, 0.0f};
    line.pixelSize = m.pixelSize;
    const float oneLine = te.Measure(text, line).size.x;
    if (oneLine <= 0.0f) return style.pixelSize;
    // The size at which the text would just fill one line fewer; lines
    // break at words, so a step or two under it may be needed.
    const float estimate = std::floor(m.pixelSize * float(m.lineCount - 1) * style.box.x / oneLine);
    TextStyle tried = style;
    // Picked size 40, three lines, box 300 and a single-line length of 640 give 40 * 2 * 300 / 640
    // = 37.5, so 37, 36, 35 and 34 are tried. Starting at least one below the picked size avoids
    // measuring the same result again.
    for (float px = std::min(estimate, m.pixelSize - 1.0f); px >= style.minPixelSize && px >= estimate - 3.0f; --px) {
        tried.pixelSize = px;
        const TextMetrics t = te.Measure(text, tried);
        if (t.fits && t.lineCount < m.lineCount) return px;
    }
    return style.pixelSize;
}

TextMetrics Text::Measure(glm::vec2 box) const {
    UiTextEngine* te = Engine();
    if (!te) return {};
    return te->Measure(text, StyleFor(*te, 1.0f, box, false));
}

// The two calls must stay paired, so that the label is watched just while it is enabled.
void Text::OnEnable() { UiSystem::WatchLayoutInput(*this, *this); }
void Text::OnDisable() { UiSystem::UnwatchLayoutInput(*this, *this); }

// Must cover the fields that change the result of GetLayoutSizes. Best-fit sizes are left out
// because measuring for layout ignores them.
void Text::HashLayout(LayoutHasher& hash) const {
    hash.Add(std::string_view(text));
    hash.Add(std::string_view(font));
    hash.Add(fontSize);
    hash.Add(wrap);
    hash.Add(lineSpacing);
    hash.Add(outlineWidth);
}

// The width is that of the unwrapped text. The height depends on the width passed in otherAxisSize
// when wrap is on, so the width has to be settled first.
UiLayoutSizes Text::GetLayoutSizes(RectAxis axis, float otherAxisSize, const UiLayoutEnv& env) {
    UiLayoutSizes s;
    if (!env.text || text.empty()) return s;
    if (axis == RectAxis::Horizontal) {
        TextStyle st = StyleFor(*env.text, 1.0f, {0.0f, 0.0f}, true);
        st.wrap = false;
        s.preferred = env.text->Measure(text, st).size.x;
    } else {
        const TextStyle st = StyleFor(*env.text, 1.0f, {wrap ? otherAxisSize : 0.0f, 0.0f}, true);
        s.preferred = env.text->Measure(text, st).size.y;
    }
    return s;
}

void Text::AppendDraw(const UiDrawContext& ctx, const UiNodeInfo& node) {
    if (text.empty() || !ctx.env.text) return;
    UiTextEngine& te = *ctx.env.text;
    const UiRectF px = ctx.ToPixels(node.localRect);
    const TextStyle st = StyleFor(te, ctx.canvasScale, {px.w, px.h}, false);

    LayoutHasher key;
    key.Add(std::string_view(text));
    key.Add(st.font);
    key.Add(st.pixelSize);
    key.Add(st.minPixelSize);
    key.Add(st.bestFit);
    // A set outline width is above 0, so -1 cannot be mistaken for one.
    key.Add(st.outlineWidth.value_or(-1.0f));
    key.Add(st.alignH);
    key.Add(st.alignV);
    key.Add(st.box);
    key.Add(st.wrap);
    key.Add(st.lineSpacing);
    // Cached quads hold atlas coordinates, which are stale once the generation moves on. The key
    // is taken before Layout, so a reset during Layout leads to one more layout on the next draw.
    key.Add(te.AtlasGeneration());
    if (!hasLayout_ || key.Value() != layoutKey_) {
        te.Layout(text, st, layout_);
        layoutKey_ = key.Value();
        hasLayout_ = true;
        // The layout may have reset the atlas; lay out again on the new one.
        if (layout_.atlasGeneration != te.AtlasGeneration()) te.Layout(text, st, layout_);
    }
    if (layout_.quads.empty()) return;

    UiDrawItem item;
    item.kind = UiDrawKind::Text;
    item.rect = ctx.Place(px);
    item.color = EffectiveColor(ctx.alpha);
    item.outlineColor = outlineColor * glm::vec4(1.0f, 1.0f, 1.0f, ctx.alpha * stateTint.a);
    // A clear fill with a visible outline still has to be drawn, so both alphas are tested.
    if (item.color.a <= 0.0f && item.outlineColor.a <= 0.0f) return;
    item.clip = ctx.clip;
    item.transform = ctx.transform;
    item.source = this;
    // Glyphs of all items share one array; the item records where its own range starts.
    item.firstGlyph = uint32_t(ctx.list->glyphs.size());
    bool anyVisible = false;
    for (const GlyphQuad& q : layout_.quads) {
        UiDrawGlyph g;
        g.rect = ctx.Place({px.x + q.x0, px.y + q.y0, q.x1 - q.x0, q.y1 - q.y0});
        g.uvMin = {q.u0, q.v0};
        g.uvMax = {q.u1, q.v1};
        g.page = q.page;
        g.outline = q.layer == GlyphLayer::Outline;
        if (!anyVisible && ctx.Visible(g.rect)) anyVisible = true;
        ctx.list->glyphs.push_back(g);
    }
    if (!anyVisible) {
        // Takes back the glyphs just added, so a label that is wholly out of view leaves nothing
        // in the list.
        ctx.list->glyphs.resize(item.firstGlyph);
        return;
    }
    item.glyphCount = uint32_t(ctx.list->glyphs.size()) - item.firstGlyph;
    ctx.list->items.push_back(std::move(item));
}

}  // namespace tb
