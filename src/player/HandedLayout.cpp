/*
 * Mirrors the joystick's active area and the button row to suit the player's hand. The saved
 * option is read once at start and again on each options event, and both paths end in Apply, which
 * skips whichever piece is not there.
 */
#include "player/HandedLayout.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/ui/JoystickView.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void HandedLayout::Start() {
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeOptions>(this, &HandedLayout::OnChangeOptions);
    listening_ = true;
    Apply(PlayerPrefSave::LeftHanded());
}

void HandedLayout::OnDestroy() {
    // Start may not have run before destruction, so only a listener that was registered is
    // removed.
    if (listening_)
        EventDispatcherExtension::RemoveListener<EventID::OnChangeOptions>(this, &HandedLayout::OnChangeOptions);
    listening_ = false;
}

void HandedLayout::OnChangeOptions() { Apply(PlayerPrefSave::LeftHanded()); }

void HandedLayout::Apply(bool leftHanded) {
    left_ = leftHanded;
    if (tb::JoystickView* stick = joystick.Get()) {
        tb::VirtualJoystickConfig c = stick->config;
        // Right-handed the stick takes 0 to 0.72 of the width, left-handed 0.28 to 1.
        c.activeAreaLeft = leftHanded ? kButtonSide : 0.0f;
        c.activeAreaRight = leftHanded ? 1.0f : 1.0f - kButtonSide;
        stick->SetConfig(c);
    }
    tb::GameObject* row = buttons.Get();
    if (!row) return;
    if (auto* rect = row->GetComponent<tb::RectTransform>()) {
        const float side = leftHanded ? 0.0f : 1.0f;
        rect->SetAnchors({side, 0.0f}, {side, 0.0f});
        rect->SetPivot({side, 0.0f});
        // The sign turns the margin inwards from whichever side the row is anchored to; its height
        // is kept.
        rect->SetAnchoredPosition({leftHanded ? kMargin : -kMargin, rect->anchoredPosition().y});
    }
    if (auto* group = row->GetComponent<tb::HorizontalLayoutGroup>())
        group->childAlignment = leftHanded ? tb::TextAnchor::LowerLeft : tb::TextAnchor::LowerRight;
}
