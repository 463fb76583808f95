/*
 * Finds where an effect's flight ends and where a world point appears on the interface canvas. The
 * interface lookups start at UIController::instance and give null when a step is missing, so they
 * can be called before the display exists. Destination prefers the live icon and otherwise uses
 * FallbackPoint, while CanvasPointOf only moves the origin of CanvasOffsetOf from the canvas
 * centre to its bottom-left corner.
 */
#include "effects/EffectSpace.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/view/SceneView.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

namespace effects {
namespace {

UIMain* Hud() {
    UIController* ui = UIController::instance;
    return ui ? ui->UIMain.Get() : nullptr;
}

tb::GameObject* TargetObject(UIMain& hud, FlyTarget target) {
    switch (target) {
        case FlyTarget::Storage: return hud.storeHouse.Get();
        case FlyTarget::Exp: return hud.iconExp.Get();
        case FlyTarget::Gem: return hud.iconGem.Get();
        case FlyTarget::Gold: return hud.iconGold.Get();
    }
    return nullptr;
}

}  // namespace

tb::Canvas* MainCanvas() {
    UIController* ui = UIController::instance;
    return ui ? ui->canvas.Get() : nullptr;
}

tb::GameObject* FlyParent() {
    if (UIMain* hud = Hud()) return &hud->gameObject();
    if (tb::Canvas* canvas = MainCanvas()) return &canvas->gameObject();
    return nullptr;
}

// Widths scale with the canvas but the drop from the top edge is fixed: on a 1080 x 1920 canvas
// Gold gives (453.6, 1810).
glm::vec2 FallbackPoint(FlyTarget target, glm::vec2 size) {
    // Where the top bar keeps its chips in the house style: level and
    // experience on the left, gold and gems beside it, the storage badge
    // under the settings gear on the right.
    switch (target) {
        case FlyTarget::Exp: return {size.x * 0.12f, size.y - 110.0f};
        case FlyTarget::Gold: return {size.x * 0.42f, size.y - 110.0f};
        case FlyTarget::Gem: return {size.x * 0.70f, size.y - 110.0f};
        case FlyTarget::Storage: return {size.x * 0.90f, size.y - 300.0f};
    }
    return size * 0.5f;
}

FlyDestination Destination(FlyTarget target) {
    FlyDestination out;
    // An icon counts only while its rectangle belongs to a canvas. Otherwise rect stays null and
    // only the point is filled in, or left at (0, 0) without a main canvas.
    if (UIMain* hud = Hud())
        if (tb::GameObject* object = TargetObject(*hud, target))
            if (auto* rect = object->GetComponent<tb::RectTransform>(); rect && rect->canvas()) {
                out.rect = rect;
                out.point = rect->CanvasPosition();
                return out;
            }
    if (tb::Canvas* canvas = MainCanvas()) out.point = FallbackPoint(target, canvas->size());
    return out;
}

glm::vec2 CanvasOffsetOf(tb::Engine& engine, const tb::Canvas& canvas, const glm::vec3& world) {
    // Starting at the viewport centre makes the offset zero when neither a camera brain nor a
    // scene view exists.
    glm::vec3 viewport{0.5f, 0.5f, 1.0f};
    if (tb::CameraBrain* brain = tb::CameraBrain::Of(engine)) {
        viewport = brain->WorldToViewportPoint(world);
    } else if (tb::SceneView* view = engine.GetService<tb::SceneView>()) {
        viewport = view->WorldToViewportPoint(world);
    }
    // A viewport point of (0.75, 0.5) on a 1080 x 1920 canvas gives (270, 0).
    return (glm::vec2(viewport) - glm::vec2(0.5f)) * canvas.size();
}

glm::vec2 CanvasPointOf(tb::Engine& engine, const tb::Canvas& canvas, const glm::vec3& world) {
    return CanvasOffsetOf(engine, canvas, world) + canvas.size() * 0.5f;
}

}  // namespace effects
