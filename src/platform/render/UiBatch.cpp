// UI quad batching.
#include "platform/render/UiBatch.h"

#include <algorithm>

namespace tb {

// Turns rectangles, boxes, images and glyph runs into one shared vertex and index list, cut into
// commands that each carry a clip and up to two textures. The shape methods fade and pack their
// colours, then go through Quad, which applies the clip and transform in force at that moment.
// Pushes must therefore come before the shapes they affect, and pops after. Quads keep submission
// order, since one can only join the newest command.
UiRect UiRect::Intersect(const UiRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rects that don't overlap give zero size, not negative: x spans 0..10 and 20..25 yield x0 =
    // 20, x1 = 10, so width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The stacks are emptied too, so a push left without its pop can't affect what is added next.
void UiBatch::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clips_.clear();
    opacity_.clear();
    transforms_.clear();
}

// Nested opacities multiply and touch alpha only: 0.5 inside 0.5 leaves a quarter of the alpha.
glm::vec4 UiBatch::Faded(const glm::vec4& c) const {
    float o = 1.0f;
    for (float f : opacity_) o *= f;
    return {c.r, c.g, c.b, c.a * o};
}

void UiBatch::Quad(const UiRect& r, const UvRect& uv, uint32_t color, uint32_t border, const glm::vec4& params,
                   TextureId image, TextureId coverage) {
    // Also keeps the division by width and height below away from zero.
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    std::optional<UiRect> clip;
    if (!clips_.empty()) {
        clip = clips_.back();
        if (clip->w <= 0.0f || clip->h <= 0.0f) return;  // clipped away entirely
    }
    // Merge with the last command when it can draw this quad too: solid
    // quads ignore the textures, so they join any command.
    auto sameClip = [&](const UiCommand& c) {
        if (c.clip.has_value() != clip.has_value()) return false;
        if (!clip) return true;
        return c.clip->x == clip->x && c.clip->y == clip->y && c.clip->w == clip->w && c.clip->h == clip->h;
    };
    UiCommand* cmd = commands_.empty() ? nullptr : &commands_.back();
    // A command has one slot for each texture kind, and an empty slot accepts any texture. An
    // image quad followed by glyphs can thus share a command, while a second, different image
    // starts a new one.
    bool fits = cmd && sameClip(*cmd) && (image == 0 || cmd->image == 0 || cmd->image == image) &&
                (coverage == 0 || cmd->coverage == 0 || cmd->coverage == coverage);
    if (!fits) {
        commands_.push_back({static_cast<uint32_t>(indices_.size()), 0, 0, 0, clip});
        // Fetched again because push_back may move the commands.
        cmd = &commands_.back();
    }
    if (image) cmd->image = image;
    if (coverage) cmd->coverage = coverage;

    glm::mat3 m(1.0f);
    // The innermost transform is applied to the point first, the outermost last.
    for (const auto& t : transforms_) m = m * t;
    const glm::vec2 half(r.w * 0.5f, r.h * 0.5f);
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const glm::vec2 uvs[4] = {{uv.min.x, uv.min.y}, {uv.max.x, uv.min.y}, {uv.max.x, uv.max.y}, {uv.min.x, uv.max.y}};
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    // The SDF needs a margin of one pixel outside the rect for its smooth
    // edge; the quad is grown by it and the uv grown to match.
    const float grow = params.x > 0.0f || params.w == 0.0f ? 1.0f : 0.0f;
    // For a width of 100 and u from 0 to 0.5, one pixel is 0.005, so u runs from -0.005 to 0.505.
    const glm::vec2 duv = (uv.max - uv.min) / glm::vec2(r.w, r.h) * grow;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 local = corners[i] * (half + grow);
        glm::vec2 p = glm::vec2(r.x, r.y) + half + local;
        glm::vec3 tp = m * glm::vec3(p, 1.0f);
        UiVertex v;
        v.position = {tp.x, tp.y, 0.0f};
        v.uv = uvs[i] + corners[i] * duv;
        v.local = local;
        // Stays at the ungrown size, so local passes it by one pixel in the margin.
        v.halfSize = half;
        v.color = color;
        v.borderColor = border;
        v.params = params;
        vertices_.push_back(v);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
    cmd->indexCount += 6;
}

void UiBatch::Rect(const UiRect& rect, const glm::vec4& color) {
    Quad(rect, {}, PackColor(Faded(color)), 0, {0, 0, 1, static_cast<float>(UiMode::Solid)}, 0, 0);
}

void UiBatch::Box(const UiBox& b) {
    // A radius of 20 on a 100 by 30 box becomes 15, half the shorter side.
    float radius = std::clamp(b.radius, 0.0f, std::min(b.rect.w, b.rect.h) * 0.5f);
    Quad(b.rect, {}, PackColor(Faded(b.fill)), PackColor(Faded(b.borderColor)),
         {radius, std::max(0.0f, b.borderWidth), 1, static_cast<float>(UiMode::Solid)}, 0, 0);
}

void UiBatch::Image(const UiImage& img) {
    float radius = std::clamp(img.radius, 0.0f, std::min(img.rect.w, img.rect.h) * 0.5f);
    if (img.fillAmount <= 0.0f) return;
    Quad(img.rect, img.uv, PackColor(Faded(img.tint)), 0,
         {radius, 0, std::min(1.0f, img.fillAmount), static_cast<float>(UiMode::Image)}, img.texture, 0);
}

void UiBatch::Glyphs(TextureId atlas, std::span<const UiGlyph> glyphs, const glm::vec4& color) {
    // Packed once, as opacity can't change during the run.
    const uint32_t c = PackColor(Faded(color));
    for (const auto& g : glyphs) Quad(g.rect, g.uv, c, 0, {0, 0, 1, static_cast<float>(UiMode::Coverage)}, 0, atlas);
}

// Each entry is already cut by those beneath it, so Quad needs only the top one.
void UiBatch::PushClip(const UiRect& rect) { clips_.push_back(clips_.empty() ? rect : clips_.back().Intersect(rect)); }
void UiBatch::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}
void UiBatch::PushOpacity(float opacity) { opacity_.push_back(std::clamp(opacity, 0.0f, 1.0f)); }
void UiBatch::PopOpacity() {
    if (!opacity_.empty()) opacity_.pop_back();
}
void UiBatch::PushTransform(const glm::mat3& t) { transforms_.push_back(t); }
void UiBatch::PopTransform() {
    if (!transforms_.empty()) transforms_.pop_back();
}

}  // namespace tb
