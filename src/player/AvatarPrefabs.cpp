#include "player/AvatarPrefabs.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/PartAttachment.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/JoystickView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayoutLoader.h"
#include "platform/view/MeshRenderer.h"
#include "player/CameraOverview.h"
#include "player/CircleArea.h"
#include "player/HandedLayout.h"
#include "player/PlayerController.h"
#include "player/SleepFx.h"
#include "player/UIAction.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/UiLayouts.h"

namespace {

const char* const kPlayerTag = "MainPlayer";

// A hand tool: a child that follows a hand, switched on by the posture.
tb::GameObject& AddTool(tb::GameObject& avatar, const char* name, const char* model, const char* arm,
                        glm::vec3 hand, glm::vec3 grip, glm::vec3 turn) {
    tb::GameObject* tool = avatar.Find(name);
    if (!tool) tool = &avatar.CreateChild(name);
    if (!tool->GetComponent<tb::MeshRenderer>()) tool->AddComponent<tb::MeshRenderer>(model);
    if (!tool->GetComponent<tb::PartAttachment>()) tool->AddComponent<tb::PartAttachment>(arm, hand, turn).grip = grip;
    return *tool;
}

tb::VirtualCamera& AddViewCamera(tb::GameObject& parent, const char* name, int priority, tb::GameObject& follow,
                                 bool active) {
    tb::GameObject& object = parent.CreateChild(name);
    auto& cam = object.AddComponent<tb::VirtualCamera>();
    cam.priority = priority;
    cam.follow = &follow;
    cam.lookAt = &follow;
    cam.followOffset = kViewCameraOffset;
    cam.damping = glm::vec3(0.25f);
    cam.lens.fieldOfView = 50.0f;
    object.SetActive(active);
    return cam;
}

// The key groups: Q takes the work and gem buttons, E the video ones, each
// in the order a facility shows them (left before right).
constexpr AllActionPlayer kQGroup[] = {
    AllActionPlayer::Seed,        AllActionPlayer::Harvest,       AllActionPlayer::HarvestTree,
    AllActionPlayer::AnimalHarvest, AllActionPlayer::AnimalEat,   AllActionPlayer::Water,
    AllActionPlayer::ReduceTimeAnimalGem, AllActionPlayer::ReduceTimeFruitGem};
constexpr AllActionPlayer kEGroup[] = {AllActionPlayer::HarvestAds, AllActionPlayer::ReduceTimeAnimalAds,
                                       AllActionPlayer::ReduceTimeFruitAds};

}  // namespace

PlayerController& BuildPlayer(tb::GameObject& at, const PlayerSettings& settings) {
    at.SetTag(kPlayerTag);
    if (!at.GetComponent<tb::MeshRenderer>()) at.AddComponent<tb::MeshRenderer>("farmer");
    auto* animator = at.GetComponent<tb::Animator>();
    if (!animator) animator = &at.AddComponent<tb::Animator>("farmer");
    auto* mover = at.GetComponent<tb::CharacterController>();
    if (!mover) {
        mover = &at.AddComponent<tb::CharacterController>();
        mover->radius = 0.3f;
        mover->height = 1.7f;
        mover->center = {0.0f, 0.85f, 0.0f};
    }

    // The hands sit 0.38 m below the shoulders (farmer model); each tool's
    // grip pivot goes there.
    tb::GameObject& seedBag = AddTool(at, "SeedBag", "tool_seed_bag", "armL", {-0.01f, -0.38f, 0.05f},
                                      {0.0f, 0.38f, 0.0f}, {0.0f, 0.0f, 0.0f});
    tb::GameObject& sickle = AddTool(at, "Sickle", "tool_sickle", "armR", {0.01f, -0.38f, 0.04f},
                                     {0.0f, 0.13f, 0.0f}, {90.0f, 0.0f, 0.0f});
    tb::GameObject& can = AddTool(at, "WateringCan", "tool_watering_can", "armR", {0.01f, -0.38f, 0.04f},
                                  {0.0f, 0.42f, -0.03f}, {0.0f, 0.0f, 0.0f});

    // The action collider: a trigger in front of the feet, carried by the
    // character mover (so it is kinematic and meets static crop tiles).
    tb::GameObject* action = at.Find("ColliderAction");
    if (!action) {
        action = &at.CreateChild("ColliderAction");
        auto& box = action->AddComponent<tb::BoxCollider>();
        box.isTrigger = true;
        box.center = {0.0f, 0.4f, 0.15f};
        box.size = {0.7f, 0.8f, 0.8f};
    }
    action->SetTag(kPlayerTag);

    tb::GameObject* fx = at.Find("FxSleep");
    if (!fx) {
        fx = &at.CreateChild("FxSleep");
        fx->transform().SetLocalPosition({0.2f, 1.95f, 0.0f});
        fx->AddComponent<SleepFx>().animator = animator;
    }

    auto* player = at.GetComponent<PlayerController>();
    if (!player) player = &at.AddComponent<PlayerController>();
    player->controller = mover;
    player->anim = animator;
    player->colliderAction = action;
    player->FarmTools = {&seedBag, &sickle, &can};
    player->fxSleep = fx;
    player->speed = settings.speed;
    player->gravity = settings.gravity;
    return *player;
}

CameraOverview& BuildCameraRig(tb::Scene& scene, tb::GameObject& player) {
    tb::GameObject& brainObject = scene.CreateObject("Main Camera");
    brainObject.AddComponent<tb::CameraBrain>().defaultBlend = {tb::BlendStyle::EaseInOut, 1.0f};

    tb::GameObject& rig = scene.CreateObject("CameraOverview");
    auto& director = rig.AddComponent<CameraOverview>();
    tb::GameObject& follow = rig.CreateChild("PosCameraFollow");
    follow.transform().SetPosition(player.transform().position());

    tb::GameObject& mainObject = rig.CreateChild("CM Main");
    auto& main = mainObject.AddComponent<tb::VirtualCamera>();
    main.priority = 10;
    main.follow = &player;
    main.lookAt = &player;
    main.followOffset = kMainCameraOffset;
    main.lookAtOffset = {0.0f, 0.9f, 1.5f};
    main.damping = glm::vec3(0.35f);
    main.lens.fieldOfView = CameraOverview::kFovNear;
    main.lens.farClip = 120.0f;

    // Above the main camera; the tutorial glide is brief and wins over a
    // popup opened meanwhile, the customer view over a facility view.
    director.mainCam = &main;
    director.virtualCamera = &AddViewCamera(rig, "CM Facility", 20, follow, false);
    director.virtualCameraCustomer = &AddViewCamera(rig, "CM Customer", 25, follow, false);
    director.tutorialCamera = &AddViewCamera(rig, "CM Tutorial", 30, follow, false);
    director.posCameraFollow = &follow;
    return director;
}

UIAction& BuildActionPanel(tb::GameObject& canvas) {
    tb::UiLayoutLoader loader;
    RegisterGameUiComponents(loader);
    tb::GameObject& panel = LoadScreen(loader, "action_panel", canvas);
    const std::string file = ScreenLayoutFile("action_panel").filename().string();
    tb::GameObject* row = panel.Find("Buttons");
    if (!row || row->childCount() != UIAction::kButtonCount)
        throw std::runtime_error(file + ": Buttons: the panel needs exactly " +
                                 std::to_string(UIAction::kButtonCount) + " buttons, in the panel's order");

    auto& ui = panel.AddComponent<UIAction>();
    for (int i = 0; i < UIAction::kButtonCount; ++i) {
        tb::GameObject* child = row->GetChild(i);
        auto* button = child->GetComponent<tb::Button>();
        if (!button || child->childCount() < 3 || !child->Find("Key"))
            throw std::runtime_error(file + ": Buttons/" + child->name() +
                                     ": an action button has a Button, children Icon, Count, Price and a Key");
        ui.listBtnAction[size_t(i)] = button;
    }
    for (AllActionPlayer a : kQGroup) ui.qButton.push_back(ui.ButtonOf(a));
    for (AllActionPlayer a : kEGroup) ui.eButton.push_back(ui.ButtonOf(a));
    return ui;
}

FarmCanvas BuildFarmCanvas(tb::Scene& scene, const tb::UiLayoutLoader& screens, PlayerController* player) {
    FarmCanvas out;
    tb::GameObject& canvasObject = scene.CreateObject("CanvasFarm");
    auto& canvas = canvasObject.AddComponent<tb::Canvas>();
    canvas.SetReferenceResolution(tb::Canvas::kDefaultReference);
    canvas.SetMatchWidthOrHeight(0.5f);
    // Fitted like the start canvas, so the mission card and the action
    // panel keep their places against the HUD on every screen shape.
    canvasObject.AddComponent<CanvasReferenceScaler>().recordsFlags = false;
    // Under the start scene's interface (HUD, popups, loading screen).
    canvas.SetSortingOrder(-10);
    out.canvas = &canvasObject;

    tb::GameObject& stick = tb::CreateUiObject(canvasObject, "Joystick");
    tb::RectTransform& rect = tb::RectOf(stick);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    out.joystick = &stick.AddComponent<tb::JoystickView>();
    if (player) {
        player->joystick = out.joystick;
        if (tb::GameObject* fx = player->fxSleep.Get())
            if (auto* sleep = fx->GetComponent<SleepFx>()) sleep->canvas = &canvas;
    }

    out.actionPanel = &BuildActionPanel(canvasObject);
    auto& hands = canvasObject.AddComponent<HandedLayout>();
    hands.joystick = out.joystick;
    hands.buttons = out.actionPanel->gameObject().Find("Buttons");

    // The mission panel sits under the HUD's top bar. The level-up popup is
    // modal: it gets a canvas of its own over the start scene's interface,
    // so its dim covers the HUD too.
    LoadScreen(screens, "mission", canvasObject);
    // The order board: under the HUD's balances and notices (its claims pay
    // into them and its shortfall notice must be read) and under the
    // level-up popup a claim may bring.
    LoadScreen(screens, "order_board", canvasObject);
    // The storage popup: over the mission card, under the HUD (its gold shows a sale arriving).
    LoadScreen(screens, "storage", canvasObject);
    tb::GameObject& popupObject = scene.CreateObject("CanvasFarmPopup");
    auto& popupCanvas = popupObject.AddComponent<tb::Canvas>();
    popupCanvas.SetReferenceResolution(tb::Canvas::kDefaultReference);
    popupCanvas.SetMatchWidthOrHeight(0.5f);
    popupObject.AddComponent<CanvasReferenceScaler>().recordsFlags = false;
    popupCanvas.SetSortingOrder(10);
    LoadScreen(screens, "level_up", popupObject);
    LoadScreen(screens, "reward_gold", popupObject);
    LoadScreen(screens, "tree", popupObject);
    LoadScreen(screens, "buy_more_product", popupObject);
    LoadScreen(screens, "reward_gem", popupObject);
    LoadScreen(screens, "customer", popupObject);
    LoadScreen(screens, "machine", popupObject);
    return out;
}

int AddZoneMarkers(tb::Scene& scene) {
    std::vector<tb::GameObject*> zones;
    std::function<void(tb::GameObject&)> walk = [&](tb::GameObject& g) {
        for (const auto& child : g.children()) walk(*child);
        if (g.name() != "Circle") return;
        tb::GameObject* zone = g.parent();
        if (!zone || zone->GetComponent<CircleArea>()) return;
        auto* box = zone->GetComponent<tb::BoxCollider>();
        if (box && box->isTrigger) zones.push_back(zone);
    };
    for (const auto& root : scene.roots()) walk(*root);
    for (tb::GameObject* zone : zones) {
        const glm::vec3 spot = zone->Find("Circle")->transform().localPosition();
        AddCircleMarker(*zone, spot, 1.8f);
    }
    return int(zones.size());
}
