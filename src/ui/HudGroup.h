// Marks an object of the heads-up display as a member of the display's
// button groups (AllButtonUI, UIDecor, UIFarm, OffUIMachine, AllUITutorial),
// so the layout file says next to each group which lists it belongs to:
//   { "type": "HudGroup", "groups": "AllButtonUI UIFarm OffUIMachine" }
#pragma once
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

class UIMain;
namespace tb {
class GameObject;
}

class HudGroup : public tb::Component {
    TB_COMPONENT(HudGroup)
public:
    enum Group : unsigned {
        AllButtonUI = 1u << 0,
        UIDecor = 1u << 1,
        UIFarm = 1u << 2,
        OffUIMachine = 1u << 3,
        AllUITutorial = 1u << 4,
    };
    unsigned groups = 0;  // Group bits

    // Space-separated group names; false with the first unknown name in `bad`.
    static bool Parse(std::string_view text, unsigned& out, std::string& bad);
    // Adds every marked object under `root` (itself included, tree order) to
    // the display's lists it names.
    static void AddMembers(const tb::GameObject& root, UIMain& hud);
};
