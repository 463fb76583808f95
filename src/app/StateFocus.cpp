/*
 * Writes the focused button, its highlight and the focus scope into the state as interface paths.
 */
#include "app/StateFocus.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiSystem.h"

using json = nlohmann::ordered_json;

void DescribeFocus(tb::Engine& engine, json& state) {
    // The defaults stand when there is no interface system, so the three keys are present in
    // either case.
    json focus = json{{"path", nullptr}, {"ring", false}, {"scope", nullptr}};
    if (const tb::UiSystem* ui = engine.GetService<tb::UiSystem>()) {
        const tb::FocusNavigator& nav = ui->focus();
        if (const tb::Button* b = nav.focused()) focus["path"] = tb::UiPath(b->gameObject());
        // The ring flag alone is not enough: with no focused button there is nothing to highlight.
        focus["ring"] = nav.ringVisible && nav.focused() != nullptr;
        if (const tb::GameObject* scope = nav.scope()) focus["scope"] = tb::UiPath(*scope);
    }
    state["focus"] = std::move(focus);
}
