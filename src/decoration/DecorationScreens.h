// The decoration room's interface on the start scene's canvas: the shop
// panel, its cards and the income strip (assets/ui/decor_shop.json), drawn
// just over the heads-up display and under every popup of the canvas.
#pragma once

namespace tb {
class GameObject;
class UiLayoutLoader;
}  // namespace tb

// Adds UIDecoController and ItemUIDeco to a screen loader.
void RegisterDecorationScreens(tb::UiLayoutLoader& loader);

// Builds the shop under the canvas; throws std::runtime_error naming the
// file and field when the layout is broken.
tb::GameObject& BuildDecorShop(tb::GameObject& canvas);
