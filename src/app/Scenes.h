// The game's scenes by build index, and the builders that assemble them.
#pragma once

struct Catalogue;
class PrefabRegistry;
namespace tb {
class Engine;
class Scene;
class UiLayoutLoader;
}  // namespace tb

inline constexpr int kStartScene = 0;
inline constexpr int kFarmScene = 1;
inline constexpr int kDecorRoomScene = 2;

void RegisterGameScenes(tb::Engine& engine, const Catalogue& catalogue);

// The start scene: the long-lived services, in the order they first run.
void BuildStartScene(tb::Scene& scene, const Catalogue& catalogue);
// The play scenes, built from assets/scenes/farm.json and decor_room.json; a
// bad layout fails the load with the file's problems.
void BuildFarmScene(tb::Scene& scene);
void BuildDecorRoomScene(tb::Scene& scene);
// Every prefab type the layout files may use, from the game's subsystems.
PrefabRegistry GamePrefabs();
// Every interface type the farm's screens may use: the interface's own, the
// mission panel's and the level-up popup's.
void RegisterFarmScreens(tb::UiLayoutLoader& loader);
