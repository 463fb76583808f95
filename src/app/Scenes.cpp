#include "app/Scenes.h"

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/RemoteConfigManager.h"
#include "core/SceneController.h"
#include "platform/ads/SimulatedAdService.h"
#include "platform/scene/Engine.h"
#include "rewards/AdController.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/UILoading.h"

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
    config.default_Config_Time = catalogue.default_Config_Time;
    auto& analytics = scene.CreateObject("AnalyticManager");
    analytics.AddComponent<AnalyticManager>();
    analytics.AddComponent<AppTracking>();
    analytics.AddComponent<CheckInternet>();
    // The network service first: the controller hands it its configuration when it first runs.
    auto& ads = scene.CreateObject("AdController");
    ads.AddComponent<tb::SimulatedAdService>();
    ads.AddComponent<AdController>();

    scene.CreateObject("AudioManager").AddComponent<AudioManager>();

    auto& canvas = scene.CreateObject("Canvas");
    auto& loading = canvas.CreateChild("UILoading");
    auto& logo = loading.CreateChild("Logo");
    loading.AddComponent<UILoading>().logo = &logo;
}

void BuildFarmScene(tb::Scene& scene) {
    auto& farm = scene.CreateObject("Farm");
    auto& player = farm.CreateChild("Player");
    player.SetTag("MainPlayer");
    auto& lock = farm.CreateChild("UnlockLevel4");
    auto& manager = scene.CreateObject("GameManager").AddComponent<GameManager>();
    manager.player = &player;
    manager.objUnlockLevel4 = &lock;
}

void BuildDecorRoomScene(tb::Scene& scene) { scene.CreateObject("DecorRoom"); }
