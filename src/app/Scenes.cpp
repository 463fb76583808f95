/*
 * Registers the game's three scenes with the engine and assembles each one. The start scene is
 * built in code from service objects, while the farm and the decoration room are read from layout
 * files through the prefab registry that GamePrefabs fills. The farm then gets its avatar, camera
 * rig, canvas and zone markers on top of the loaded objects. A layout that fails to load, or a
 * farm without an avatar object, ends the build with an exception. The order of the calls matters
 * throughout, since later steps look up what earlier ones created.
 */
#include "app/Scenes.h"

#include <stdexcept>

#include "app/UIWelcomeBack.h"

#include "commerce/CommercePrefabs.h"
#include "commerce/UIBuyMoreProduct.h"
#include "commerce/UICustomer.h"
#include "commerce/UIMission.h"
#include "commerce/UIOder.h"
#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutLoader.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"
#include "decoration/DecorationPrefabs.h"
#include "decoration/DecorationScreens.h"
#include "effects/EffectPrefabs.h"
#include "farm/FarmPrefabs.h"
#include "farm/UITree.h"
#include "farm/UIStorageHouse.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiLayoutLoader.h"
#include "player/AvatarPrefabs.h"
#include "player/PlayerController.h"
#include "player/PlayerPrefabs.h"
#include "player/UILevelUp.h"
#include "rewards/UIRewardGold.h"
#include "farm/UIMachine.h"
#include "rewards/RewardPrefabs.h"
#include "rewards/RewardScreens.h"

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/RemoteConfigManager.h"
#include "core/SceneController.h"
#include "platform/ads/SimulatedAdService.h"
#include "platform/scene/Engine.h"
#include "rewards/AdController.h"
#include "rewards/AdOverlay.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/StartCanvas.h"
#include "ui/UiLayouts.h"

// The start scene's builder holds the catalogue by reference, so the catalogue must outlive every
// run of that builder. The two play scenes take nothing from here and read their own files.
void RegisterGameScenes(tb::Engine& engine, const Catalogue& catalogue) {
    auto& scenes = engine.scenes();
    scenes.RegisterScene(kStartScene, "Start", [&catalogue](tb::Scene& s) { BuildStartScene(s, catalogue); });
    scenes.RegisterScene(kFarmScene, "Farm", [](tb::Scene& s) { BuildFarmScene(s); });
    scenes.RegisterScene(kDecorRoomScene, "DecorRoom", [](tb::Scene& s) { BuildDecorRoomScene(s); });
}

void BuildStartScene(tb::Scene& scene, const Catalogue& catalogue) {
    // The bus first, so every service that registers on enable finds it.
    scene.CreateObject("Singleton - EventDispatcher").AddComponent<Observer::EventDispatcher>();
    scene.CreateObject("DataManager").AddComponent<DataManager>(catalogue);
    scene.CreateObject("GameStateManager").AddComponent<GameStateManager>();
    scene.CreateObject("SceneController").AddComponent<SceneController>();
    auto& config = scene.CreateObject("RemoteConfigManager").AddComponent<RemoteConfigManager>();
    // The fallback comes from the catalogue and is set right after the component is added, before
    // the rest of the scene is built.
    config.default_Config_Time = catalogue.default_Config_Time;
    auto& analytics = scene.CreateObject("AnalyticManager");
    analytics.AddComponent<AnalyticManager>();
    analytics.AddComponent<AppTracking>();
    analytics.AddComponent<CheckInternet>();
    // The network service first: the controller hands it its configuration when it first runs.
    auto& ads = scene.CreateObject("AdController");
    ads.AddComponent<tb::SimulatedAdService>();
    ads.AddComponent<AdController>();
    BuildPurchaseService(scene);

    scene.CreateObject("AudioManager").AddComponent<AudioManager>();

    BuildStartCanvas(scene, catalogue);
    // BuildStartCanvas has to run before this lookup. Without a root named "Canvas" the shop and
    // the welcome-back popup are left out, and the build still goes on to the ad overlay.
    if (tb::GameObject* canvas = scene.FindRoot("Canvas")) {
        BuildDecorShop(*canvas);
        BuildWelcomeBack(*canvas);
    }
    BuildAdOverlay(scene);
}

namespace {

// The farm's anchor, wired from the layout: the avatar, the guidance arrow,
// the level-4 lock and, per mission, what the camera and the arrow look at.
void BuildGameManagerPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    auto& manager = at.AddComponent<GameManager>();
    // One path still to be resolved: the handle to fill, the object path from the layout, and the
    // place in the file to name in an error.
    struct Ref {
        tb::Handle<tb::GameObject>* handle;
        std::string path, where;
    };
    std::vector<Ref> refs;
    // A required key is read without a fallback. An optional one falls back to an empty path,
    // which queues nothing and leaves its handle as it was.
    auto ref = [&](tb::Handle<tb::GameObject>& handle, PrefabValues& v, const char* key, bool required) {
        const std::string path = required ? v.Text(key) : v.Text(key, "");
        if (!path.empty()) refs.push_back({&handle, path, v.Where(key)});
    };
    ref(manager.player, values, "player", true);
    ref(manager.objArrow, values, "arrow", true);
    ref(manager.objUnlockLevel4, values, "unlockLevel4", true);
    std::vector<PrefabValues> missions = values.Objects("missions", 1);
    // Both lists get their final size before the loop, because ref keeps pointers to their
    // elements. Growing them afterwards would move the elements and leave those pointers dangling.
    manager.targetMissionLookat.resize(missions.size());
    manager.targetArrowLookat.resize(missions.size());
    for (size_t i = 0; i < missions.size(); ++i) {
        ref(manager.targetMissionLookat[i], missions[i], "camera", true);
        ref(manager.targetArrowLookat[i], missions[i], "arrow", false);  // absent: no world arrow
        missions[i].ReportUnknown();
    }
    // Paths can name objects that the layout creates after this one, so they are looked up once
    // building is done. The list is captured by copy, as the local one is gone by then.
    context.AfterBuild([&context, refs] {
        for (const Ref& r : refs) {
            tb::GameObject* target = context.FindObject(r.path);
            // An unknown path is reported with its place in the file, and the loop goes on, so one
            // load can list several bad paths.
            if (!target) context.Error(r.where, "no object at \"" + r.path + "\"");
            *r.handle = target;
        }
    });
}

void LoadSceneLayout(tb::Scene& scene, const char* file) {
    std::vector<std::string> errors;
    // The registry is a temporary that lives until LoadLayout returns. The collected errors become
    // a single exception text.
    if (!LoadLayout(scene, tb::Paths::AssetDir() / "scenes" / file, GamePrefabs(), errors))
        throw std::runtime_error(LayoutErrorText(errors));
}

}  // namespace

PrefabRegistry GamePrefabs() {
    PrefabRegistry registry;
    RegisterFarmPrefabs(registry);
    RegisterPlayerPrefabs(registry);
    RegisterCommercePrefabs(registry);
    RegisterRewardPrefabs(registry);
    RegisterDecorationPrefabs(registry);
    // The anchor's builder is local to this file, so it is added here and not by one of the
    // subsystem calls above.
    registry.Add("game_manager", BuildGameManagerPrefab);
    return registry;
}

void RegisterFarmScreens(tb::UiLayoutLoader& loader) {
    RegisterGameUiComponents(loader);
    UILevelUp::RegisterLayout(loader);
    UIRewardGold::RegisterLayout(loader);
    RegisterRewardUiComponents(loader);
    UIMachine::RegisterLayout(loader);
    UIMission::RegisterLayout(loader);
    UIOder::RegisterLayout(loader);
    UITree::RegisterLayout(loader);
    UIStorageHouse::RegisterLayout(loader);
    UIBuyMoreProduct::RegisterLayout(loader);
    UICustomer::RegisterLayout(loader);
}

// The farm's objects and facilities come from its layout file; the avatar,
// its camera rig, the farm's canvas (joystick, action panel) and the zone
// markers are added on top.
void BuildFarmScene(tb::Scene& scene) {
    BuildEffectManager(scene);  // first, so its pool flush precedes every farm object's waking
    LoadSceneLayout(scene, "farm.json");
    tb::GameObject* farm = scene.FindRoot("Farm");
    tb::GameObject* avatar = farm ? farm->Find("Player") : nullptr;
    // The avatar is built onto an object the layout must supply, so a missing one stops the load
    // here, before BuildPlayer would need it.
    if (!avatar) throw std::runtime_error("farm.json: the farm has no Farm/Player object for the avatar");
    PlayerController& player = BuildPlayer(*avatar);
    BuildCameraRig(scene, *avatar);
    tb::UiLayoutLoader screens;
    // The loader must know the screen types before BuildFarmCanvas uses it to build the screens.
    RegisterFarmScreens(screens);
    BuildFarmCanvas(scene, screens, &player);
    AddZoneMarkers(scene);
}

void BuildDecorRoomScene(tb::Scene& scene) {
    BuildEffectManager(scene);  // the decorations' sparkles and the claimed gems' flying number
    LoadSceneLayout(scene, "decor_room.json");
}
