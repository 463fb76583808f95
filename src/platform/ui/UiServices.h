// The two seams through which the toolkit reaches other services: text
// measurement and layout (normally the FreeType text layer, a fake in
// tests) and sprite look-up (normally the icon atlas). The toolkit never
// includes the text layer's implementation or the renderer for these.
#pragma once
#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text/TextLayout.h"

namespace tb {

class TextSystem;

class UiTextEngine {
public:
    virtual ~UiTextEngine() = default;
    virtual std::optional<FontId> FindFont(std::string_view name) = 0;
    // Size of a text for layout; must not depend on atlas state.
    virtual TextMetrics Measure(std::string_view utf8, const TextStyle& style) = 0;
    // Glyph quads for drawing (may rasterise glyphs into the atlas).
    virtual void Layout(std::string_view utf8, const TextStyle& style, TextLayout& out) = 0;
    // Changes whenever atlas coordinates of earlier layouts became invalid.
    virtual uint32_t AtlasGeneration() const = 0;
};

// The text layer behind the seam.
class TextSystemUiText : public UiTextEngine {
public:
    explicit TextSystemUiText(TextSystem& text) : text_(text) {}
    std::optional<FontId> FindFont(std::string_view name) override;
    TextMetrics Measure(std::string_view utf8, const TextStyle& style) override;
    void Layout(std::string_view utf8, const TextStyle& style, TextLayout& out) override;
    uint32_t AtlasGeneration() const override;

private:
    TextSystem& text_;
};

struct SpriteInfo {
    uint32_t texture = 0;            // renderer texture (0 with the null renderer)
    glm::vec2 uvMin{0.0f};           // atlas rectangle, v = 0 at the top row
    glm::vec2 uvMax{1.0f};
    glm::vec2 pixelSize{0.0f};       // the picture's own size (SetNativeSize)
};

class UiSpriteLookup {
public:
    virtual ~UiSpriteLookup() = default;
    virtual std::optional<SpriteInfo> FindSprite(std::string_view name) const = 0;
};

}  // namespace tb
