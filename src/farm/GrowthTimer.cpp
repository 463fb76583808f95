/*
 * Builds a pill from plain UI boxes and then keeps it over its world point. Create lays the parts
 * out once and stores handles to the ones that change later. After that the pill's owner switches
 * the object on and off and feeds it time and fill, while OnEnable and LateUpdate poll the weather
 * and the camera. Each handle is resolved again at every use, so a part that has gone is skipped.
 */
#include "farm/GrowthTimer.h"

#include <algorithm>
#include <cmath>

#include "core/CurrencyManager.h"
#include "farm/WeatherManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

// The farm's palette (docs/style.md).
constexpr glm::vec4 kPill{0.227f, 0.180f, 0.157f, 0.55f};
// The pill and its track are 55 % opaque, so the farm shows through them; the colours below are
// fully opaque.
constexpr glm::vec4 kTrack{0.122f, 0.094f, 0.078f, 0.55f};
constexpr glm::vec4 kLeaf{0.498f, 0.710f, 0.290f, 1.0f};
constexpr glm::vec4 kLeafDark{0.310f, 0.541f, 0.231f, 1.0f};
constexpr glm::vec4 kCream{0.965f, 0.906f, 0.784f, 1.0f};
constexpr glm::vec4 kWood{0.690f, 0.478f, 0.290f, 1.0f};
constexpr glm::vec4 kWhite{0.984f, 0.969f, 0.937f, 1.0f};
constexpr glm::vec4 kInk{0.227f, 0.180f, 0.157f, 1.0f};
constexpr glm::vec4 kRain{0.322f, 0.627f, 0.878f, 1.0f};
constexpr glm::vec4 kRainDark{0.169f, 0.404f, 0.639f, 1.0f};
constexpr float kBadgeSize = 64.0f;

// Adds one image as the last child of the parent, so the order of the calls is the drawing order.
// A radius of half the height gives round ends, half the side of a square gives a circle, and 0
// leaves square corners. Raycasts are off so that taps pass through.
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

GrowthTimer* GrowthTimer::CreateOnFarm(tb::GameObject& worldTarget, const std::string& icon) {
    tb::Canvas* canvas = nullptr;
    if (tb::GameObject* farmCanvas = worldTarget.scene().FindRoot("CanvasFarm"))
        canvas = farmCanvas->GetComponent<tb::Canvas>();
    // A "CanvasFarm" root that carries no canvas component also ends up here, not just a scene
    // without that root.
    if (!canvas) {
        if (const tb::UiSystem* ui = worldTarget.engine().GetService<tb::UiSystem>()) {
            const auto all = ui->Canvases();
            if (!all.empty()) canvas = all.front();
        }
    }
    if (!canvas) return nullptr;
    return &Create(*canvas, worldTarget, icon, 1);
}

GrowthTimer& GrowthTimer::Create(tb::Canvas& canvas, tb::GameObject& worldTarget, const std::string& icon,
                                 int siblingIndex) {
    tb::GameObject& root = tb::CreateUiObject(canvas.gameObject(), "GrowthTimer");
    // Switched off before the component is added and wired, so the target, the canvas and the
    // parts are all set by the time the owner shows the pill.
    root.SetActive(false);
    tb::RectOf(root).SetSizeDelta({kWidth, kHeight});
    // The new object already counts as a child, so the last valid index is childCount - 1 and the
    // upper bound is never below 0. On an otherwise empty canvas an index of 1 becomes 0.
    root.SetSiblingIndex(std::clamp(siblingIndex, 0, canvas.gameObject().childCount() - 1));

    auto& timer = root.AddComponent<GrowthTimer>();
    timer.target = &worldTarget;
    timer.canvas = &canvas;

    Box(root, "Pill", {0.0f, 0.0f}, {kWidth, kHeight}, kPill, kHeight * 0.5f);
    // The icon overlaps the pill's left end; the bar runs from it to the right end.
    const glm::vec2 iconCentre{-kWidth * 0.5f + kIconSize * 0.5f - 12.0f, 0.0f};
    // With the present sizes the icon's centre is at x = -110 and its right edge at -58, so the
    // bar starts at -52. It ends 12 short of the pill's right edge, at 138, which makes it 190
    // wide and centred at 43.
    const float barLeft = iconCentre.x + kIconSize * 0.5f + 6.0f;
    const float barWidth = kWidth * 0.5f - 12.0f - barLeft;
    const glm::vec2 barCentre{barLeft + barWidth * 0.5f, 0.0f};
    const glm::vec2 barSize{barWidth, kHeight - 20.0f};
    Box(root, "Track", barCentre, barSize, kTrack, barSize.y * 0.5f);
    // Fill and track share one rectangle, so the track shows wherever the fill has not reached.
    tb::Image& bar = Box(root, "Fill", barCentre, barSize, kLeaf, barSize.y * 0.5f);
    bar.borderWidth = 3.0f;
    bar.borderColor = kLeafDark;
    bar.fillMethod = tb::FillMethod::Horizontal;
    bar.fillOrigin = 0;
    bar.fillAmount = 0.0f;
    timer.fill = &bar;

    // Created after the bar so that the time is drawn on top of it, and given the bar's rectangle
    // so that it is centred there.
    tb::GameObject& text = tb::CreateUiObject(root, "Time");
    tb::RectOf(text).SetSizeDelta(barSize);
    tb::RectOf(text).SetAnchoredPosition(barCentre);
    auto& label = text.AddComponent<tb::Text>();
    label.font = "Bold Outline";
    label.fontSize = 30.0f;
    label.alignment = tb::TextAnchor::MiddleCenter;
    label.wrap = false;
    label.color = kWhite;
    label.outlineColor = kInk;
    label.outlineWidth = 3.0f;
    label.raycastTarget = false;
    timer.label = &label;

    tb::Image& backing = Box(root, "IconBacking", iconCentre, {kIconSize, kIconSize}, kCream, kIconSize * 0.5f);
    backing.borderWidth = 5.0f;
    backing.borderColor = kWood;
    // The picture is 82 pixels a side in a 104 pixel disc, which leaves 11 between them at the
    // middle of each side.
    tb::Image& picture = Box(root, "Icon", iconCentre, {kIconSize - 22.0f, kIconSize - 22.0f}, kWhite, 0.0f);
    picture.sprite = icon;
    picture.preserveAspect = true;
    timer.icon = &picture;

    // The rain badge sits over the pill's right end, like a notice badge.
    tb::Image& badge = Box(root, "RainBadge", {kWidth * 0.5f - 8.0f, kHeight * 0.5f - 4.0f},
                           {kBadgeSize, kBadgeSize}, kWhite, kBadgeSize * 0.5f);
    badge.borderWidth = 4.0f;
    badge.borderColor = kRainDark;
    // The drop is a child of the badge, so switching the badge object hides or shows both.
    tb::Image& drop = Box(badge.gameObject(), "Icon", {0.0f, 0.0f}, {kBadgeSize - 14.0f, kBadgeSize - 14.0f}, kWhite,
                          0.0f);
    drop.sprite = "rain";
    drop.preserveAspect = true;
    // Hidden to match the initial raining_ of false.
    badge.gameObject().SetActive(false);
    timer.rainBadge = &badge.gameObject();
    return timer;
}

void GrowthTimer::SetSecondsLeft(float seconds) {
    // Rounds up, so 0.2 s still reads as one second and zero appears only when nothing is left.
    // Negative input counts as 0.
    if (tb::Text* t = label.Get()) t->text = CurrencyManager::ConvertTime(int(std::ceil(std::max(0.0f, seconds))));
}

void GrowthTimer::SetIcon(const std::string& sprite) {
    if (tb::Image* i = icon.Get()) i->sprite = sprite;
}

void GrowthTimer::OnEnable() {
    // Applied without comparing to raining_, because the weather may have changed while the pill
    // was hidden. Without a weather manager it counts as dry.
    ShowRain(WeatherManager::instance && WeatherManager::instance->isRaining);
    // Placed at once, so the pill does not show up at the spot where it was last hidden.
    Place();
}

void GrowthTimer::LateUpdate() {
    const bool raining = WeatherManager::instance && WeatherManager::instance->isRaining;
    // Colours and badge are touched only when the weather turns, while the position is redone
    // every frame because camera and target can move.
    if (raining != raining_) ShowRain(raining);
    Place();
}

void GrowthTimer::ShowRain(bool raining) {
    raining_ = raining;
    if (tb::GameObject* badge = rainBadge.Get()) badge->SetActive(raining);
    if (tb::Image* bar = fill.Get()) {
        bar->color = raining ? kRain : kLeaf;
        bar->borderColor = raining ? kRainDark : kLeafDark;
    }
}

void GrowthTimer::Place() {
    tb::GameObject* world = target.Get();
    tb::Canvas* on = canvas.Get();
    tb::CameraBrain* brain = tb::CameraBrain::Of(engine());
    // With the target, canvas or camera missing the pill stays where it last was.
    if (!world || !on || !brain) return;
    const glm::vec3 screen = brain->WorldToScreenPoint(world->transform().position());
    // Behind the camera: park it off screen rather than mirrored.
    const glm::vec2 at = screen.z > 0.0f ? on->ScreenToCanvas(glm::vec2(screen)) : glm::vec2(-10000.0f);
    // The lift is added after the conversion to canvas units, so the gap stays 60 however far away
    // the camera is.
    tb::RectOf(gameObject()).SetCanvasPosition(at + glm::vec2(0.0f, kLift));
}
