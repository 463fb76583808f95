#include "decoration/ManagerDecorRoom.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "core/SCR_Pool.h"
#include "decoration/AnimAppearDeco.h"
#include "decoration/UIDecoController.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/SceneView.h"

ManagerDecorRoom* ManagerDecorRoom::instance = nullptr;

tb::Environment ManagerDecorRoom::RoomEnvironment() {
    tb::Environment env;
    env.clearColor = {0.36f, 0.27f, 0.20f, 1.0f};
    // Soft lamplight from above the window side, casting no hard shadows.
    env.sun.direction = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));
    env.sun.color = {1.0f, 0.86f, 0.68f};
    env.sun.intensity = 0.62f;
    env.sun.castShadows = false;
    env.ambient.sky = {1.0f, 0.90f, 0.76f};
    env.ambient.ground = {0.62f, 0.48f, 0.36f};
    env.ambient.intensity = 0.72f;
    env.fog.enabled = false;
    return env;
}

float ManagerDecorRoom::FieldOfViewFor(float aspect) {
    if (!(aspect > 0.0f)) return kFieldOfView;
    const float halfH = glm::radians(kMinHorizontalFov) * 0.5f;
    const float needed = glm::degrees(2.0f * std::atan(std::tan(halfH) / aspect));
    return std::clamp(needed, kFieldOfView, kMaxFieldOfView);
}

void ManagerDecorRoom::Awake() {
    instance = this;
    SCR_Pool::Flush();
    if (!camOpen) camOpen = gameObject().Find("CamOpen");
    if (!camClose) camClose = gameObject().Find("CamClose");
    if (tb::GameObject* cam = camOpen.Get()) openTurn_ = cam->transform().localRotation();
    if (tb::GameObject* cam = camClose.Get()) closeTurn_ = cam->transform().localRotation();
    for (tb::GameObject* cam : {camOpen.Get(), camClose.Get()}) {
        if (!cam || cam->GetComponent<tb::VirtualCamera>()) continue;
        auto& v = cam->AddComponent<tb::VirtualCamera>();
        v.body = tb::CameraBody::Fixed;
        v.aim = tb::CameraAim::Fixed;
        v.blendIn = tb::CameraBlend{tb::BlendStyle::EaseInOut, 1.0f};
        v.lens.nearClip = 0.1f;
    }
    // The brain moves its own object to the shot, so it lives on one of its
    // own, never on the set-ups' parent.
    auto& rig = gameObject().scene().CreateObject("RoomCamera");
    brain_ = &rig.AddComponent<tb::CameraBrain>();
    // At the scene's root, unturned: a copy keeps its template's rotation,
    // so a template under the turned room would face the wrong way.
    auto& holder = gameObject().scene().CreateObject("DecoTemplates");
    holder.SetActive(false);
    templates_ = &holder;
    if (tb::SceneView* view = engine().GetService<tb::SceneView>()) {
        outside_ = view->environment();
        view->environment() = RoomEnvironment();
    }
}

tb::GameObject* ManagerDecorRoom::Template(const std::string& model) {
    tb::GameObject* holder = templates_.Get();
    if (!holder || model.empty()) return nullptr;
    if (tb::GameObject* found = holder->Find(model)) return found;
    auto& t = holder->scene().CreateObject(model);
    t.SetParent(holder, false);
    t.AddComponent<tb::MeshRenderer>(model);
    t.AddComponent<AnimAppearDeco>();
    return &t;
}

void ManagerDecorRoom::ShowCamera(tb::GameObject* cam, bool live, float fov) {
    if (!cam) return;
    if (auto* v = cam->GetComponent<tb::VirtualCamera>()) v->lens.fieldOfView = fov;
    // The set-ups are framed for a phone held upright. With the panel open
    // only the top of the picture shows the room, so under a narrower lens
    // the open set-up tilts up by half the difference and the back wall
    // stays where it was framed; the closed one shows the whole picture.
    const bool open = cam == camOpen.Get();
    const glm::quat authored = open ? openTurn_ : closeTurn_;
    const float lift = open ? glm::radians((FieldOfViewFor(kFramedAspect) - fov) * 0.5f) : 0.0f;
    cam->transform().SetLocalRotation(authored * glm::angleAxis(-lift, glm::vec3(1.0f, 0.0f, 0.0f)));
    if (cam->activeSelf() != live) cam->SetActive(live);
}

void ManagerDecorRoom::Update() {
    const bool open = UIDecoController::instance && UIDecoController::instance->isOpening;
    float aspect = 0.0f;
    if (tb::CameraBrain* brain = brain_.Get())
        if (brain->viewportHeight() > 0) aspect = float(brain->viewportWidth()) / float(brain->viewportHeight());
    const float fov = FieldOfViewFor(aspect);
    ShowCamera(camOpen.Get(), open, fov);
    ShowCamera(camClose.Get(), !open, fov);
}

void ManagerDecorRoom::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (outside_)
        if (tb::SceneView* view = engine().GetService<tb::SceneView>()) view->environment() = *outside_;
}
