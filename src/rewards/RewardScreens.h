// Where the rewards' screens join the game: the layout components they
// bring, the wheel and the two shop pages on the start canvas (opened from
// the heads-up display), the purchase service, and the chest's gem offer on
// the farm's popup canvas.
#pragma once

namespace tb {
class GameObject;
class Scene;
class UiLayoutLoader;
}  // namespace tb

// Teaches a screen loader every rewards layout component.
void RegisterRewardUiComponents(tb::UiLayoutLoader& loader);
// Loads the wheel and the shop pages under `canvas` and wires the display's
// wheel and shop buttons (found under `hud`) to them.
void BuildRewardScreens(const tb::UiLayoutLoader& loader, tb::GameObject& canvas, tb::GameObject& hud);
// The purchase service of the start scene.
void BuildPurchaseService(tb::Scene& scene);
