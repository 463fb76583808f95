/*
 * Builds the bubble's widgets in code and pins them to a point in the 3D world. Create makes one
 * root holding two alternative parts, a column of rows and a round mark, both switched off, and
 * hands them out through listMaterial and notiComplete so their owner can fill and show them.
 * Place then projects the target through the camera onto the canvas, once on enabling and again in
 * each LateUpdate. The child order built here is a contract: whoever fills a row finds its icon
 * and text by index.
 */
#include "commerce/CustomerBubble.h"

#include <algorithm>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

// The farm's palette (docs/style.md).
constexpr glm::vec4 kWhite{0.984f, 0.969f, 0.937f, 1.0f};
constexpr glm::vec4 kCream{0.965f, 0.906f, 0.784f, 1.0f};
constexpr glm::vec4 kWood{0.690f, 0.478f, 0.290f, 1.0f};
constexpr glm::vec4 kInk{0.227f, 0.180f, 0.157f, 1.0f};
constexpr glm::vec4 kLeaf{0.498f, 0.710f, 0.290f, 1.0f};
constexpr glm::vec4 kLeafDark{0.310f, 0.541f, 0.231f, 1.0f};
constexpr const char* kCheckGlyph = "\xEF\x80\x8C";  // Font Awesome check, U+F00C

// Makes one rounded rectangle at an offset from its parent. Raycasts are switched off here, so a
// tap on the bubble reaches whatever lies beneath it.
tb::Image& Box(tb::GameObject& parent, const char* name, glm::vec2 centre, glm::vec2 size, glm::vec4 colour,
               float radius) {
    tb::GameObject& g = tb::CreateUiObject(parent, name);
    tb::RectTransform& r = tb::RectOf(g);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(centre);
    auto& image = g.AddComponent<tb::Image>();
    image.color = colour;
    image.cornerRadius = radius;
    image.raycastTarget = false;
    return image;
}

}  // namespace

CustomerBubble& CustomerBubble::Create(tb::Canvas& canvas, tb::GameObject& worldTarget, int siblingIndex) {
    tb::GameObject& root = tb::CreateUiObject(canvas.gameObject(), "CustomerBubble");
    tb::RectOf(root).SetSizeDelta({kRowWidth, kRowHeight});
    // The root is already a child at this point, so childCount is at least 1 and the upper bound
    // cannot drop below 0. An index past the end becomes the last place.
    root.SetSiblingIndex(std::clamp(siblingIndex, 0, canvas.gameObject().childCount() - 1));
    auto& bubble = root.AddComponent<CustomerBubble>();
    bubble.target = &worldTarget;
    bubble.canvas = &canvas;

    // Rows stack upwards from the world point, line 0 at the bottom.
    tb::GameObject& list = tb::CreateUiObject(root, "ListMaterial");
    tb::RectOf(list).SetSizeDelta({kRowWidth, kRowHeight});
    for (int i = 0; i < kRows; ++i) {
        // With a height of 84 and a gap of 8, the row centres lie at 0, 92 and 184.
        const glm::vec2 centre{0.0f, float(i) * (kRowHeight + 8.0f)};
        tb::Image& pill = Box(list, "Line", centre, {kRowWidth, kRowHeight}, kWhite, kRowHeight * 0.5f);
        pill.borderWidth = 5.0f;
        pill.borderColor = kWood;
        // Child 0: the product's icon on its round backing.
        const glm::vec2 iconAt{-kRowWidth * 0.5f + kIconSize * 0.5f - 6.0f, 0.0f};
        tb::Image& backing = Box(pill.gameObject(), "Icon", iconAt, {kIconSize, kIconSize}, kCream, kIconSize * 0.5f);
        backing.borderWidth = 4.0f;
        backing.borderColor = kWood;
        // The picture sits one level below the backing, 62 pixels wide inside the 76 pixel disc,
        // so changing its sprite leaves the disc and its border as they are.
        tb::Image& picture = Box(backing.gameObject(), "Picture", {0.0f, 0.0f}, {kIconSize - 14.0f, kIconSize - 14.0f},
                                 kWhite, 0.0f);
        picture.preserveAspect = true;
        // Child 1: "stock/need".
        tb::GameObject& text = tb::CreateUiObject(pill.gameObject(), "Count");
        // The icon centre is at -110 + 38 - 6 = -78, so it juts 6 pixels out of the pill. The text
        // then starts at -36, is 110 - 14 + 36 = 132 wide and is centred at 30.
        const float textLeft = iconAt.x + kIconSize * 0.5f + 4.0f;
        const float textWidth = kRowWidth * 0.5f - 14.0f - textLeft;
        tb::RectOf(text).SetSizeDelta({textWidth, kRowHeight - 16.0f});
        tb::RectOf(text).SetAnchoredPosition({textLeft + textWidth * 0.5f, 0.0f});
        auto& label = text.AddComponent<tb::Text>();
        label.font = "Bold";
        label.fontSize = 40.0f;
        label.bestFit = true;
        label.bestFitMinSize = 28.0f;
        label.bestFitMaxSize = 40.0f;
        label.alignment = tb::TextAnchor::MiddleCenter;
        label.wrap = false;
        label.color = kInk;
        label.raycastTarget = false;
        pill.gameObject().SetActive(false);
    }
    list.SetActive(false);
    bubble.listMaterial = &list;

    tb::Image& mark = Box(root, "NotiComplete", {0.0f, 0.0f}, {kMarkSize, kMarkSize}, kLeaf, kMarkSize * 0.5f);
    mark.borderWidth = 6.0f;
    mark.borderColor = kLeafDark;
    tb::GameObject& glyph = tb::CreateUiObject(mark.gameObject(), "Glyph");
    tb::RectOf(glyph).SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    tb::RectOf(glyph).SetSizeDelta({0.0f, 0.0f});
    auto& check = glyph.AddComponent<tb::Text>();
    check.text = kCheckGlyph;
    check.font = "Regular";
    check.fontSize = 56.0f;
    check.alignment = tb::TextAnchor::MiddleCenter;
    check.color = kWhite;
    check.raycastTarget = false;
    mark.gameObject().SetActive(false);
    bubble.notiComplete = &mark.gameObject();
    return bubble;
}

// Placing at once keeps a bubble that is switched back on from showing at its old position before
// the next LateUpdate.
void CustomerBubble::OnEnable() { Place(); }

void CustomerBubble::LateUpdate() { Place(); }

// If the target, the canvas or the camera is gone, the bubble stays where it was.
void CustomerBubble::Place() {
    tb::GameObject* world = target.Get();
    tb::Canvas* on = canvas.Get();
    tb::CameraBrain* brain = tb::CameraBrain::Of(engine());
    if (!world || !on || !brain) return;
    const glm::vec3 screen = brain->WorldToScreenPoint(world->transform().position());
    // Behind the camera: park it off screen rather than mirrored.
    const glm::vec2 at = screen.z > 0.0f ? on->ScreenToCanvas(glm::vec2(screen)) : glm::vec2(-10000.0f);
    // The root's centre goes 30 + 42 = 72 pixels above the point, which leaves the bottom edge of
    // the lowest row exactly kLift above it.
    tb::RectOf(gameObject()).SetCanvasPosition(at + glm::vec2(0.0f, kLift + kRowHeight * 0.5f));
}
