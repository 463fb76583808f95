/*
 * Loads the shop screen and moves it to its place among the canvas's children. The component types
 * have to be registered with the loader before LoadScreen reads the layout.
 */
#include "decoration/DecorationScreens.h"

#include "decoration/ItemUIDeco.h"
#include "decoration/UIDecoController.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/UIMain.h"
#include "ui/UiLayouts.h"

void RegisterDecorationScreens(tb::UiLayoutLoader& loader) {
    UIDecoController::RegisterLayout(loader);
    ItemUIDeco::RegisterLayout(loader);
}

tb::GameObject& BuildDecorShop(tb::GameObject& canvas) {
    tb::UiLayoutLoader loader;
    RegisterGameUiComponents(loader);
    RegisterDecorationScreens(loader);
    tb::GameObject& shop = LoadScreen(loader, "decor_shop", canvas);
    // Right over the heads-up display, so the settings, notices and the
    // loading screen cover it.
    for (int i = 0; i < canvas.childCount(); ++i) {
        if (canvas.GetChild(i)->GetComponent<UIMain>()) {
            // With UIMain at child 2 the shop goes to 3; without a UIMain it stays where it was
            // loaded.
            shop.SetSiblingIndex(i + 1);
            break;
        }
    }
    return shop;
}
