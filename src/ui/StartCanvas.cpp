#include "ui/StartCanvas.h"

#include "core/data/Catalogue.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/BaseUI.h"
#include "ui/BtnSetting.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"
#include "ui/UiLayouts.h"

void BuildStartCanvas(tb::Scene& scene, const Catalogue& catalogue) {
    // Before the canvas, so every label finds its texts when it wakes.
    scene.CreateObject("LanguageManager").AddComponent<LanguageManager>(catalogue.language);

    auto& canvasObject = scene.CreateObject("Canvas");
    auto& canvas = canvasObject.AddComponent<tb::Canvas>();
    canvas.SetReferenceResolution(tb::Canvas::kDefaultReference);
    canvas.SetMatchWidthOrHeight(0.5f);
    canvasObject.AddComponent<CanvasReferenceScaler>();
    canvasObject.AddComponent<UIController>().canvas = &canvas;

    tb::UiLayoutLoader loader;
    RegisterGameUiComponents(loader);
    tb::GameObject& settingsButton = LoadScreen(loader, "settings_button", canvasObject);
    tb::GameObject& settings = LoadScreen(loader, "settings", canvasObject);
    LoadScreen(loader, "notice", canvasObject);
    LoadScreen(loader, "loading", canvasObject);
    if (auto* open = settingsButton.GetComponent<BtnSetting>()) open->popup = settings.GetComponent<BaseUI>();
}
