// A picture or a plain panel: a sprite from the icon atlas (by name, through
// the sprite seam) or, without a sprite, a solid box; colour, rounded
// corners and border for panels and buttons, fill amount for bars and
// cooldowns, preserve aspect, and native size from the sprite's pixels.
#pragma once
#include <optional>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/UiServices.h"

namespace tb {

class Image : public Graphic, public ILayoutInput, public ILayoutElement {
    TB_COMPONENT(Image)
public:
    std::string sprite;  // empty: a solid box
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1, used when fillMethod is not None
    // Horizontal: 0 fills from the left, 1 from the right; Vertical: 0 from
    // the bottom, 1 from the top. Radial360 always runs clockwise from the top.
    int fillOrigin = 0;
    bool preserveAspect = false;  // fit the sprite's shape inside the rect
    float cornerRadius = 0.0f;    // canvas units
    float borderWidth = 0.0f;     // canvas units, drawn inside the rect
    glm::vec4 borderColor{0.0f, 0.0f, 0.0f, 1.0f};

    // The sprite's lookup result, none without a sprite or when unknown.
    std::optional<SpriteInfo> FindSprite() const;
    // Sets the rect's size to the sprite's pixel size; false when the
    // sprite is unknown (nothing changes then).
    bool SetNativeSize();

    void AppendDraw(const UiDrawContext& ctx, const UiNodeInfo& node) override;
    void HashLayout(LayoutHasher& hash) const override;
    void OnEnable() override;
    void OnDisable() override;
    UiLayoutSizes GetLayoutSizes(RectAxis axis, float otherAxisSize, const UiLayoutEnv& env) override;

private:
    const UiSpriteLookup* Sprites() const;
    bool warnedUnknown_ = false;
};

}  // namespace tb
