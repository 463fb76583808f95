/*
 * Builds the start interface in a fixed order: the translation manager, the canvas with its
 * components, the screens, and last the links between them. The links wait until the end because
 * they join components of screens loaded at different steps.
 */
#include "ui/StartCanvas.h"

#include "core/data/Catalogue.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/BaseUI.h"
#include "ui/BtnHarvest.h"
#include "ui/BtnRain.h"
#include "ui/BtnSetting.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/LanguageManager.h"
#include "ui/KeyFocus.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"
#include "ui/UiLayouts.h"
#include "rewards/RewardScreens.h"

void BuildStartCanvas(tb::Scene& scene, const Catalogue& catalogue) {
    // Before the canvas, so every label finds its texts when it wakes.
    scene.CreateObject("LanguageManager").AddComponent<LanguageManager>(catalogue.language);

    auto& canvasObject = scene.CreateObject("Canvas");
    auto& canvas = canvasObject.AddComponent<tb::Canvas>();
    // Reference and match are set before the scaler is added, because it keeps the canvas's own
    // values as the base for later fits.
    canvas.SetReferenceResolution(tb::Canvas::kDefaultReference);
    canvas.SetMatchWidthOrHeight(0.5f);
    canvasObject.AddComponent<CanvasReferenceScaler>();
    auto& controller = canvasObject.AddComponent<UIController>();
    canvasObject.AddComponent<KeyFocus>();
    controller.canvas = &canvas;

    // Draw order: the heads-up display at the back, its offer popups and
    // the settings over it, notices over every popup, the loading screen on top.
    tb::UiLayoutLoader loader;
    // Layouts name their components by type, so both sets are registered before the first screen
    // loads.
    RegisterGameUiComponents(loader);
    RegisterRewardUiComponents(loader);
    tb::GameObject& hud = LoadScreen(loader, "hud", canvasObject);
    tb::GameObject& settingsButton = LoadScreen(loader, "settings_button", canvasObject);
    tb::GameObject& rainOffer = LoadScreen(loader, "rain_offer", canvasObject);
    tb::GameObject& harvestOffer = LoadScreen(loader, "harvest_offer", canvasObject);
    BuildRewardScreens(loader, canvasObject, hud);
    tb::GameObject& settings = LoadScreen(loader, "settings", canvasObject);
    LoadScreen(loader, "notice", canvasObject);
    LoadScreen(loader, "loading", canvasObject);

    controller.UIMain = hud.GetComponent<UIMain>();
    if (auto* open = settingsButton.GetComponent<BtnSetting>()) open->popup = settings.GetComponent<BaseUI>();
    // The rain and harvest buttons sit inside the display while their popups are screens of their
    // own, so they are joined here; if a button is not found, its link is skipped.
    if (auto* rain = hud.GetComponentInChildren<BtnRain>(true)) rain->offer = rainOffer.GetComponent<BaseUI>();
    if (auto* harvest = hud.GetComponentInChildren<BtnHarvest>(true))
        harvest->offer = harvestOffer.GetComponent<BaseUI>();
}
