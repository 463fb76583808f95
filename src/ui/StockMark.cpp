/*
 * Adds a tick or a cross to stock counts while the saved colour-blind option is on. Count appends
 * the sign to a string and Apply keeps a small label on the icon. Both read the option on each
 * call, so a mark already drawn changes only when its owner calls again.
 */
#include "ui/StockMark.h"

#include "core/PlayerPrefSave.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace StockMark {

namespace {
constexpr glm::vec4 kEnoughColour{0.310f, 0.541f, 0.231f, 1.0f};  // #4f8a3b, leaf
constexpr glm::vec4 kShortColour{0.784f, 0.294f, 0.227f, 1.0f};   // #c84b3a, brick
constexpr glm::vec4 kRimColour{0.984f, 0.969f, 0.937f, 1.0f};     // #fbf7ef, cream
}  // namespace

bool Enabled() { return PlayerPrefSave::ColorBlind(); }

std::string Count(const std::string& text, bool enough) {
    if (!Enabled()) return text;
    return text + " " + (enough ? kTick : kCross);
}

void Apply(tb::GameObject& icon, bool enough) {
    // Looking the child up by name lets repeated calls reuse one label instead of stacking new
    // ones.
    tb::GameObject* mark = icon.Find("StockMark");
    if (!Enabled()) {
        if (mark) mark->SetActive(false);
        return;
    }
    if (!mark) {
        mark = &tb::CreateUiObject(icon, "StockMark");
        tb::RectTransform& rect = tb::RectOf(*mark);
        // Anchor and pivot share the icon's bottom-right corner; the offset then pushes the box 8
        // units right and 8 down past it.
        rect.SetAnchors({1.0f, 0.0f}, {1.0f, 0.0f});
        rect.SetPivot({1.0f, 0.0f});
        rect.SetSizeDelta({40.0f, 40.0f});
        rect.SetAnchoredPosition({8.0f, -8.0f});
        tb::Text& text = mark->AddComponent<tb::Text>();
        text.font = "Bold";
        text.fontSize = 34.0f;
        text.alignment = tb::TextAnchor::MiddleCenter;
        text.wrap = false;
        text.outlineColor = kRimColour;
        text.outlineWidth = 4.0f;
    }
    mark->SetActive(true);
    if (auto* text = mark->GetComponent<tb::Text>()) {
        text->text = enough ? kTick : kCross;
        text->color = enough ? kEnoughColour : kShortColour;
    }
}

}  // namespace StockMark
