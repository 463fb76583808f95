// A text label: UTF-8 string, font by name, size, colour, alignment, wrap,
// best fit between a minimum and maximum size, and an outline (drawn from
// the text layer's outline atlas variant beneath the fill). Not a raycast
// target unless asked. A wrapped best-fit label shrinks a little further
// rather than leave a scrap (under a fifth of its width) on its last line.
//
// Sizes are in canvas units; drawing lays the text out at the real pixel
// size (size × canvas scale) so glyphs stay crisp. Layouts are cached until
// the text, style, size or glyph atlas changes.
#pragma once
#include <string>

#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace tb {

class Text : public Graphic, public ILayoutInput, public ILayoutElement {
    TB_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }

    std::string text;
    std::string font = "Regular";
    float fontSize = 32.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool bestFit = false;
    float bestFitMinSize = 14.0f;
    float bestFitMaxSize = 64.0f;
    float lineSpacing = 1.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;  // canvas units; 0 keeps the font's own outline

    // Size of the text in canvas units for a box (0 on an axis: unbounded),
    // with wrap and best fit as set. Zero without a text engine.
    TextMetrics Measure(glm::vec2 box) const;

    void AppendDraw(const UiDrawContext& ctx, const UiNodeInfo& node) override;
    void HashLayout(LayoutHasher& hash) const override;
    void OnEnable() override;
    void OnDisable() override;
    UiLayoutSizes GetLayoutSizes(RectAxis axis, float otherAxisSize, const UiLayoutEnv& env) override;

private:
    static constexpr float kScrapLineShare = 0.2f;
    TextStyle StyleFor(UiTextEngine& engine, float scale, glm::vec2 box, bool forMeasure) const;
    float AvoidScrapLine(UiTextEngine& engine, const TextStyle& style) const;
    UiTextEngine* Engine() const;

    mutable bool warnedFont_ = false;
    // Last drawn layout and what it was made from.
    TextLayout layout_;
    uint64_t layoutKey_ = 0;
    bool hasLayout_ = false;
};

}  // namespace tb
