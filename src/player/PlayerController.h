// The farmer avatar: walks with the on-screen joystick (the keyboard axes
// win when they are not both zero), falls under its own gravity, faces the
// way it walks, blends idle and walk, dozes off after standing still for a
// while, and takes the working posture (with its hand tool) that a facility
// asks for through OnChangeAnimPlayer. Facilities find it through
// GameManager::instance->player; crop tiles read currentStatusPlayer and
// react to colliderAction.
#pragma once
#include <array>
#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Collider;
class Animator;
class CharacterController;
class Input;
class JoystickView;
}  // namespace tb

class PlayerController : public tb::Component {
    TB_COMPONENT(PlayerController)
public:
    // Sound played (again) on every watering request.
    static constexpr int kSoundWatering = 14;

    tb::Handle<tb::JoystickView> joystick;        // empty: the first one found when the avatar starts
    tb::Handle<tb::CharacterController> controller;  // empty: the one on this object
    tb::Handle<tb::Animator> anim;                // empty: the first one on or below this object
    tb::Handle<tb::GameObject> colliderAction;    // the action collider, hidden outside crop fields

    // The avatar's own body entering a zone (tag "MainPlayer"), not its
    // action collider (shown in crop fields), which is no second arrival.
    static bool IsAvatarBody(const tb::Collider& other);
    float smoothIdle = 1.0f;
    float smoothMove = 0.0f;
    float speed = 4.5f;      // metres per second, set with the scene
    float gravity = -20.0f;  // set with the scene (negative: down)
    float _speed = 0.0f;
    float speedIncrease = 0.0f;
    glm::vec3 moveDirection{0.0f};
    StatusPlayer testAnim = StatusPlayer::none;
    StatusPlayer currentStatusPlayer = StatusPlayer::none;
    StatusPlayer lastStatusPlayer = StatusPlayer::none;
    std::array<tb::Handle<tb::GameObject>, 3> FarmTools;  // seed bag, harvesting tool, watering can
    tb::Handle<tb::GameObject> fxSleep;
    float timeSleep = 5.0f;
    float timeTemp = 0.0f;
    bool levelUpShowing = false;

    // OnChangeAnimPlayer handler.
    void ChangeStatus(StatusPlayer s);
    void SetLevelUpShowing(bool isShowing) { levelUpShowing = isShowing; }
    void DoubleSpeed(bool _x2);
    // 2.5 m along the world's right, through the character mover.
    void SidePos();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    tb::Input* InputLayer() const;
    void ShowSleep(bool show);
};
