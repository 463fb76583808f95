// The decoration room's manager (one per room scene). When the room wakes
// it forgets the pool's buckets (the farm's copies died with the farm),
// lights the room as an interior (warm, soft, no hard sun shadows) and
// hands the farm's light back when the room goes. Each frame it shows the
// camera set-up that matches the shop panel: camOpen while the panel is
// open, camClose while it is closed, and widens the lens on narrow screens
// so the room is framed edge to edge at any window shape.
// It also keeps the decorations' model templates the slots take copies of.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class CameraBrain;
}

class ManagerDecorRoom : public tb::Component {
    TB_COMPONENT_NOCLONE(ManagerDecorRoom)
public:
    static ManagerDecorRoom* instance;

    // Lens: the vertical field of view on wide screens, and the narrowest
    // horizontal one any screen gets (portrait screens see more height).
    static constexpr float kFieldOfView = 58.0f;
    static constexpr float kMinHorizontalFov = 66.0f;
    static constexpr float kMaxFieldOfView = 100.0f;
    static constexpr float kFramedAspect = 9.0f / 16.0f;  // the shape the set-ups are framed for

    tb::Handle<tb::GameObject> camOpen, camClose;

    // The template of a decoration model (made on first use, kept inactive
    // at the room's root); null without a model name.
    tb::GameObject* Template(const std::string& model);
    // The vertical field of view for a picture of this width / height.
    static float FieldOfViewFor(float aspect);
    // The room's interior light.
    static tb::Environment RoomEnvironment();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowCamera(tb::GameObject* cam, bool live, float fov);
    tb::Handle<tb::GameObject> templates_;
    tb::Handle<tb::CameraBrain> brain_;
    glm::quat openTurn_{1, 0, 0, 0}, closeTurn_{1, 0, 0, 0};  // the set-ups' turns as laid out  // on the room's camera object
    std::optional<tb::Environment> outside_;  // the light before the room took over
};
