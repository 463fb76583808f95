// Images: solid or rounded panels, sprites, fills and native size.
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace tb {

// Looks the service up on each call and answers null when the engine has no UiSystem. FindSprite
// uses this path, while measuring and drawing take the lookup from the layout environment they are
// handed.
const UiSpriteLookup* Image::Sprites() const {
    UiSystem* ui = engine().GetService<UiSystem>();
    return ui ? ui->sprites() : nullptr;
}

// No name, no UiSystem and an unknown name all end in the same empty result, so callers need only
// one check.
std::optional<SpriteInfo> Image::FindSprite() const {
    if (sprite.empty()) return std::nullopt;
    const UiSpriteLookup* s = Sprites();
    return s ? s->FindSprite(sprite) : std::nullopt;
}

bool Image::SetNativeSize() {
    const auto info = FindSprite();
    if (!info) return false;
    RectTransform& rt = RectOf(gameObject());
    // Both anchors collapse to their midpoint, for example (0, 0) and (1, 1) become (0.5, 0.5).
    // This has to come with the size below: a size delta is the actual size only while the two
    // anchors coincide.
    rt.SetAnchors(glm::vec2(0.5f * (rt.anchorMin() + rt.anchorMax())), glm::vec2(0.5f * (rt.anchorMin() + rt.anchorMax())));
    rt.SetSizeDelta(info->pixelSize);
    return true;
}

void Image::OnEnable() { UiSystem::WatchLayoutInput(*this, *this); }
void Image::OnDisable() { UiSystem::UnwatchLayoutInput(*this, *this); }

// Only the sprite name enters the hash, because GetLayoutSizes depends on no other field of the
// image; colour, fill and border change the look, not the size.
void Image::HashLayout(LayoutHasher& hash) const { hash.Add(std::string_view(sprite)); }

UiLayoutSizes Image::GetLayoutSizes(RectAxis axis, float, const UiLayoutEnv& env) {
    UiLayoutSizes s;
    if (!sprite.empty() && env.sprites)
        if (auto info = env.sprites->FindSprite(sprite)) s.preferred = info->pixelSize[static_cast<int>(axis)];
    return s;
}

// Adds at most one item to the list. The aspect fit runs before the fill cut, so a partly filled
// picture is cut from its fitted shape and not from the whole rect.
void Image::AppendDraw(const UiDrawContext& ctx, const UiNodeInfo& node) {
    std::optional<SpriteInfo> info;
    if (!sprite.empty()) {
        info = ctx.env.sprites ? ctx.env.sprites->FindSprite(sprite) : std::nullopt;
        // The flag limits the warning to one per image, since drawing would otherwise repeat it.
        if (!info && !warnedUnknown_) {
            warnedUnknown_ = true;
            Log::Warn("ui: unknown sprite '{}' on '{}'; drawn as a plain box", sprite, gameObject().Path());
        }
    }
    UiRectF px = ctx.ToPixels(node.localRect);
    glm::vec2 uvMin = info ? info->uvMin : glm::vec2(0.0f);
    glm::vec2 uvMax = info ? info->uvMax : glm::vec2(1.0f);

    if (preserveAspect && info && info->pixelSize.x > 0 && info->pixelSize.y > 0 && px.w > 0 && px.h > 0) {
        const float want = info->pixelSize.x / info->pixelSize.y;
        // The rect is wider than the picture, so the width shrinks and the rest is split evenly. A
        // square sprite in a 200 x 100 rect gets w = 100 and moves right by 50.
        if (px.w / px.h > want) {
            const float w = px.h * want;
            px.x += (px.w - w) * 0.5f;
            px.w = w;
        } else {
            const float h = px.w / want;
            px.y += (px.h - h) * 0.5f;
            px.h = h;
        }
    }

    float radial = 1.0f;
    if (fillMethod != FillMethod::None) {
        const float f = std::clamp(fillAmount, 0.0f, 1.0f);
        // An empty fill draws nothing at all, border included.
        if (f <= 0.0f) return;
        switch (fillMethod) {
            case FillMethod::Horizontal:
                if (fillOrigin == 1) {
                    // Rect and texture are cut by the same share, so the picture is revealed and
                    // not squeezed. At f = 0.25 the left edge moves by 0.75 of the full width,
                    // which is why the width is reduced only afterwards.
                    px.x += px.w * (1.0f - f);
                    uvMin.x = uvMin.x + (uvMax.x - uvMin.x) * (1.0f - f);
                } else {
                    uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * f;
                }
                px.w *= f;
                break;
            case FillMethod::Vertical:
                // Pixel frame is y down and v = 0 is the picture's top row.
                if (fillOrigin == 1) {
                    uvMax.y = uvMin.y + (uvMax.y - uvMin.y) * f;
                } else {
                    px.y += px.h * (1.0f - f);
                    uvMin.y = uvMin.y + (uvMax.y - uvMin.y) * (1.0f - f);
                }
                px.h *= f;
                break;
            // The rect and texture range stay whole here; the fraction travels in the item's
            // radialFill.
            case FillMethod::Radial360: radial = f; break;
            case FillMethod::None: break;
        }
    }

    UiDrawItem item;
    item.kind = info ? UiDrawKind::Sprite : UiDrawKind::Box;
    item.rect = ctx.Place(px);
    if (!ctx.Visible(item.rect)) return;
    item.color = EffectiveColor(ctx.alpha);
    // The border takes only the alpha of the state tint, so a tint that darkens the fill leaves
    // the border's colour as it is.
    item.borderColor = borderColor * glm::vec4(1.0f, 1.0f, 1.0f, ctx.alpha * stateTint.a);
    // A transparent fill is still drawn when it has a visible border, which allows outline-only
    // panels.
    if (item.color.a <= 0.0f && (borderWidth <= 0.0f || item.borderColor.a <= 0.0f)) return;
    const float lengthScale = ctx.canvasScale * ctx.radiusScale;
    item.cornerRadius = cornerRadius * lengthScale;
    item.borderWidth = borderWidth * lengthScale;
    if (info) {
        item.sprite = sprite;
        item.texture = info->texture;
        item.uvMin = uvMin;
        item.uvMax = uvMax;
    }
    item.radialFill = radial;
    item.clip = ctx.clip;
    item.transform = ctx.transform;
    item.source = this;
    ctx.list->items.push_back(std::move(item));
}

}  // namespace tb
