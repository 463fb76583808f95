/*
 * Turns the group names written in a layout into a bit mask, and later hands each marked object to
 * the display's lists. Parse builds the mask word by word from a fixed name table, and AddMembers
 * reads the same bits back, so a new group needs an enum bit, a table row and a line in
 * AddMembers.
 */
#include "ui/HudGroup.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.h"
#include "ui/UIMain.h"

namespace {

constexpr std::array<std::pair<std::string_view, HudGroup::Group>, 5> kNames{{
    {"AllButtonUI", HudGroup::AllButtonUI},
    {"UIDecor", HudGroup::UIDecor},
    {"UIFarm", HudGroup::UIFarm},
    {"OffUIMachine", HudGroup::OffUIMachine},
    {"AllUITutorial", HudGroup::AllUITutorial},
}};

}  // namespace

bool HudGroup::Parse(std::string_view text, unsigned& out, std::string& bad) {
    unsigned bits = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        // Nothing but spaces is left, as at the end of "UIFarm ", so parsing ends without
        // reporting an unknown word.
        if (start == std::string_view::npos) break;
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        bool known = false;
        for (const auto& [name, bit] : kNames) {
            if (name == word) {
                bits |= bit;
                known = true;
            }
        }
        if (!known) {
            bad = std::string(word);
            return false;
        }
        at = end;
    }
    // Written after every word has matched, so a failed parse leaves the caller's mask untouched;
    // empty text gives 0.
    out = bits;
    return true;
}

void HudGroup::AddMembers(const tb::GameObject& root, UIMain& hud) {
    std::vector<HudGroup*> marks;
    root.GetComponentsInChildren<HudGroup>(marks, true);
    for (HudGroup* mark : marks) {
        tb::GameObject* object = &mark->gameObject();
        if (mark->groups & AllButtonUI) hud.AllButtonUI.emplace_back(object);
        if (mark->groups & UIDecor) hud.UIDecor.emplace_back(object);
        if (mark->groups & UIFarm) hud.UIFarm.emplace_back(object);
        if (mark->groups & OffUIMachine) hud.OffUIMachine.emplace_back(object);
        if (mark->groups & AllUITutorial) hud.AllUITutorial.emplace_back(object);
    }
}
