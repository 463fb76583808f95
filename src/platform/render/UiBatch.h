// The 2D interface batcher: screen-space quads in drawable pixels (origin
// top-left, y down), collected during the frame and drawn after the 3D
// scene in submission order. Rounded corners, borders and radial fills are
// computed in the shader from each quad's own size (a signed distance), so
// panels stay crisp at any size. Quads are merged into one draw call until
// the texture pair or the clip rectangle changes.
//
// Text hook: the text layer rasterises glyphs into 8-bit coverage atlas
// pages, uploads each page with Renderer::CreateTexture(..., R8, ...) and
// draws glyph quads with Glyphs(); colour comes from the call.
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace tb {

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, pixels

    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    UiRect Intersect(const UiRect& o) const;
};

// A filled box with optional rounded corners and border.
struct UiBox {
    UiRect rect;
    glm::vec4 fill{1.0f};
    float radius = 0.0f;       // corner radius, pixels
    float borderWidth = 0.0f;  // pixels, drawn inside the rect
    glm::vec4 borderColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// A textured quad: an RGBA picture (icons atlas) times a tint.
struct UiImage {
    UiRect rect;
    TextureId texture = 0;
    UvRect uv;
    glm::vec4 tint{1.0f};
    float radius = 0.0f;      // rounds the picture's corners
    float fillAmount = 1.0f;  // < 1: radial fill clockwise from the top
};

// One glyph of a coverage atlas: where it goes and where it is in the page.
struct UiGlyph {
    UiRect rect;
    UvRect uv;
};

// One vertex as the GL backend reads it.
struct UiVertex {
    glm::vec3 position;  // pixels (z unused on screen; world labels use it)
    glm::vec2 uv;
    glm::vec2 local;     // position relative to the quad centre, quad pixels
    glm::vec2 halfSize;  // half the quad's size, quad pixels
    uint32_t color;
    uint32_t borderColor;
    glm::vec4 params;  // radius, border width, fill amount, mode
};

enum class UiMode : int { Solid = 0, Image = 1, Coverage = 2 };

struct UiCommand {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    TextureId image = 0;     // RGBA texture or 0
    TextureId coverage = 0;  // R8 texture or 0
    std::optional<UiRect> clip;
};

class UiBatch {
public:
    void Clear();

    void Rect(const UiRect& rect, const glm::vec4& color);
    void Box(const UiBox& box);
    void Image(const UiImage& image);
    // Glyph quads from one coverage atlas page, all in one colour.
    void Glyphs(TextureId coverageAtlas, std::span<const UiGlyph> glyphs, const glm::vec4& color);

    // Clip rectangles (scissor), intersected with the one in force.
    void PushClip(const UiRect& rect);
    void PopClip();
    // Opacity multipliers (a panel group fading), multiplied together.
    void PushOpacity(float opacity);
    void PopOpacity();
    // Affine 2D transforms about the screen origin (spinning wheels, popping
    // scale), multiplied together. Clip rectangles are not transformed.
    void PushTransform(const glm::mat3& transform);
    void PopTransform();

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<UiCommand>& Commands() const { return commands_; }
    int QuadCount() const { return static_cast<int>(vertices_.size() / 4); }

private:
    void Quad(const UiRect& rect, const UvRect& uv, uint32_t color, uint32_t border, const glm::vec4& params,
              TextureId image, TextureId coverage);
    glm::vec4 Faded(const glm::vec4& c) const;

    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UiCommand> commands_;
    std::vector<UiRect> clips_;
    std::vector<float> opacity_;
    std::vector<glm::mat3> transforms_;
};

}  // namespace tb
