// The game's scenes by build index, and the builders that assemble them.
#pragma once

struct Catalogue;
namespace tb {
class Engine;
class Scene;
}  // namespace tb

inline constexpr int kStartScene = 0;
inline constexpr int kFarmScene = 1;
inline constexpr int kDecorRoomScene = 2;

void RegisterGameScenes(tb::Engine& engine, const Catalogue& catalogue);

// The start scene: the long-lived services, in the order they first run.
void BuildStartScene(tb::Scene& scene, const Catalogue& catalogue);
void BuildFarmScene(tb::Scene& scene);
void BuildDecorRoomScene(tb::Scene& scene);
