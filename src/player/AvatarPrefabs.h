// The player subsystem's scene pieces, as C++ prefab functions: the farmer
// avatar (model, animator, character mover, hand tools, action collider,
// sleep effect, PlayerController), the camera rig with its director, the
// farm's canvas with the on-screen joystick and the action panel, and the
// zone markers of the facilities that have a "Circle" spot.
#pragma once
#include <glm/vec3.hpp>

namespace tb {
class GameObject;
class JoystickView;
class Scene;
class UiLayoutLoader;
}  // namespace tb
class CameraOverview;
class PlayerController;
class UIAction;

// Scene values of the avatar.
struct PlayerSettings {
    float speed = 4.5f;      // metres per second
    float gravity = -20.0f;  // fall acceleration (scaled by the speed, as the walk is)
};

// Turns `at` into the avatar: tags it "MainPlayer", gives it the farmer
// model and animator and a character mover (keeping the ones it already
// has, e.g. from the layout), the three tools on the hands, the action
// collider (a trigger tagged "MainPlayer", hidden until a crop field shows
// it) and the sleep effect.
PlayerController& BuildPlayer(tb::GameObject& at, const PlayerSettings& settings = {});

// The camera rig: "Main Camera" (the brain, 1 s eased blends) and
// "CameraOverview" (the director) with its four virtual cameras and the
// follow point. The main camera follows `player` from high behind.
CameraOverview& BuildCameraRig(tb::Scene& scene, tb::GameObject& player);

// Offset of the main camera from the avatar, and the view cameras' offset
// from the follow point (world axes).
inline constexpr glm::vec3 kMainCameraOffset{0.0f, 11.5f, -9.5f};
inline constexpr glm::vec3 kViewCameraOffset{0.0f, 6.0f, -6.5f};

// Loads assets/ui/action_panel.json under `canvas` and wires its UIAction
// (buttons by their index, the Q and E key groups). Throws
// std::runtime_error naming the file when the layout is broken.
UIAction& BuildActionPanel(tb::GameObject& canvas);

struct FarmCanvas {
    tb::GameObject* canvas = nullptr;
    tb::JoystickView* joystick = nullptr;
    UIAction* actionPanel = nullptr;
};
// The farm's own canvas (drawn under the start scene's interface): the
// full-screen joystick, the action panel and the mission panel; and the
// farm's popup canvas over the interface with the level-up popup. The
// screens come from `screens`, which knows the mission panel's and the
// level-up popup's types (the program puts it together). The avatar, when
// given, steers by that joystick.
FarmCanvas BuildFarmCanvas(tb::Scene& scene, const tb::UiLayoutLoader& screens, PlayerController* player = nullptr);

// Gives every facility zone of the scene that has a "Circle" spot its
// ground ring and CircleArea (zones that already have one are left alone).
int AddZoneMarkers(tb::Scene& scene);
