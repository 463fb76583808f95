/*
 * Turns stick or key input into the avatar's movement, facing and idle, walk and sleep animation
 * each frame, while posture requests arrive separately as events. Both sides meet in _speed:
 * ChangeStatus and DoubleSpeed derive it from speed and speedIncrease, and Update multiplies the
 * movement by it. Handles left empty are looked up in Awake and Start, and code that uses them
 * later still tests for null.
 */
#include "player/PlayerController.h"

#include "core/GameManager.h"
#include "platform/physics/Collider.h"

#include <glm/geometric.hpp>

#include "core/EventDispatcher.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/JoystickView.h"
#include "platform/ui/UiSystem.h"
#include "rewards/AdOverlay.h"
#include "ui/AudioManager.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void PlayerController::Awake() {
    if (!controller) controller = gameObject().GetComponent<tb::CharacterController>();
    if (!anim) anim = gameObject().GetComponentInChildren<tb::Animator>(true);
}

void PlayerController::Start() {
    if (!joystick) joystick = engine().scenes().FindObjectOfType<tb::JoystickView>();
    _speed = speed + speedIncrease;
    if (tb::GameObject* action = colliderAction.Get()) action->SetActive(false);
    for (auto& tool : FarmTools)
        if (tb::GameObject* t = tool.Get()) t->SetActive(false);
    if (tb::GameObject* fx = fxSleep.Get()) fx->SetActive(false);
}

void PlayerController::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeAnimPlayer>(this, &PlayerController::ChangeStatus);
}

void PlayerController::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeAnimPlayer>(this, &PlayerController::ChangeStatus);
}

// Without the remap a copy would go on driving the mover, animator and tools of the object it was
// copied from.
void PlayerController::OnCloned(const tb::CloneMap& map) {
    map.Remap(controller);
    map.Remap(anim);
    map.Remap(colliderAction);
    map.Remap(fxSleep);
    for (auto& tool : FarmTools) map.Remap(tool);
}

tb::Input* PlayerController::InputLayer() const {
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    return ui ? ui->input() : nullptr;
}

void PlayerController::Update() {
    // Returns before movement and gravity as well as animation, so the avatar stays where it is,
    // even in mid-fall, until UILevelUp clears the flag.
    if (levelUpShowing) return;
    const float dt = engine().time().deltaTime();
    const float now = float(engine().time().time());

    glm::vec2 d(0.0f);
    // While a video covers the game the avatar stands: neither keys, stick
    // nor a joystick drag started before the video walk it behind the picture.
    if (!AdOverlay::VideoOnScreen(engine())) {
        if (const tb::JoystickView* stick = joystick.Get()) d = stick->Direction();
        const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
        const tb::Input* input = ui ? ui->input() : nullptr;
        // Keys and stick that move the interface's focus do not walk.
        if (input && !ui->focus().capturesDirections()) {
            const glm::vec2 keys(input->GetAxis(tb::Axis::Horizontal), input->GetAxis(tb::Axis::Vertical));
            if (keys.x != 0.0f || keys.y != 0.0f) d = keys;
        }
    }

    tb::CharacterController* mover = controller.Get();
    // The direction is replaced only on the ground, so a falling avatar keeps its last horizontal
    // course. The same assignment zeroes y, which stops fall speed from piling up while standing.
    if (mover && mover->isGrounded()) moveDirection = glm::vec3(d.x, 0.0f, d.y);
    // Gravity is added after that reset, so even a grounded avatar is pushed down a little. With
    // dt 0.02 and gravity -20, y becomes -0.4, and at _speed 4.5 the step is -0.4 * 4.5 * 0.02 =
    // -0.036 m.
    moveDirection.y += gravity * dt;
    if (mover) mover->Move(moveDirection * _speed * dt);

    const glm::vec3 facing(d.x, 0.0f, d.y);
    // Compares a squared length, so the limit is a deflection of 0.00001. Below it there is no
    // direction to look along and the last facing stays.
    const bool still = glm::dot(facing, facing) < 1e-10f;
    if (!still) transform().LookAt(transform().position() + facing);

    tb::Animator* animator = anim.Get();
    if (still) {
        smoothMove = 0.0f;
        // timeTemp follows the clock until the one-second blend has run out, so sleep starts about
        // 1 + 5 = 6 seconds after the last step with the default timeSleep.
        if (smoothIdle > 0.0f) {
            smoothIdle -= dt;
            timeTemp = now;
        }
        // The blend tree starts at 0; the last step may overshoot below it.
        if (animator) animator->SetFloat("velocity", smoothIdle > 0.0f ? smoothIdle : 0.0f);
        ShowSleep(now - timeTemp > timeSleep);
    } else {
        if (smoothMove < 1.0f) {
            smoothMove += dt * 5.0f;
        } else {
            smoothMove = 1.0f;
        }
        if (animator) animator->SetFloat("velocity", smoothMove);
        smoothIdle = 1.0f;
        ShowSleep(false);
    }

    if (testAnim != StatusPlayer::none) ChangeStatus(testAnim);
}

void PlayerController::ShowSleep(bool show) {
    tb::GameObject* fx = fxSleep.Get();
    if (fx && fx->activeSelf() == show) return;
    if (fx) fx->SetActive(show);
    if (tb::Animator* animator = anim.Get()) animator->SetBool("sleep", show);
}

// A repeated request fires no trigger and leaves lastStatusPlayer alone, but still sets the tool,
// sound and speed again.
void PlayerController::ChangeStatus(StatusPlayer s) {
    for (auto& tool : FarmTools)
        if (tb::GameObject* t = tool.Get()) t->SetActive(false);

    if (s != currentStatusPlayer) {
        // `none` names no posture of the controller: nothing to fire.
        if (s != StatusPlayer::none)
            if (tb::Animator* animator = anim.Get()) animator->SetTrigger(EnumName(s, kStatusPlayerNames));
        lastStatusPlayer = currentStatusPlayer;
        currentStatusPlayer = s;
        if (lastStatusPlayer == StatusPlayer::tuoinuoc && AudioManager::instance) AudioManager::instance->StopSound();
    }

    auto showTool = [this](size_t i) {
        if (tb::GameObject* t = FarmTools[i].Get()) t->SetActive(true);
    };
    switch (s) {
        case StatusPlayer::gieohat: showTool(0); break;
        case StatusPlayer::thuhoach: showTool(1); break;
        case StatusPlayer::tuoinuoc:
            if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundWatering);
            showTool(2);
            break;
        case StatusPlayer::none:
        case StatusPlayer::free: break;
    }
    const bool working =
        s == StatusPlayer::gieohat || s == StatusPlayer::thuhoach || s == StatusPlayer::tuoinuoc;
    // Work halves the boosted speed: 4.5 + 0 gives 2.25, and with DoubleSpeed on, 4.5 + 2.25 gives
    // 3.375.
    _speed = working ? (speed + speedIncrease) * 0.5f : speed + speedIncrease;
}

void PlayerController::DoubleSpeed(bool _x2) {
    if (_x2) {
        // Kept in speedIncrease so the boost survives later ChangeStatus calls; 4.5 becomes 6.75.
        speedIncrease = speed * 0.5f;
        _speed = speed * 1.5f;
    } else {
        speedIncrease = 0.0f;
        _speed = speed;
    }
}

void PlayerController::SidePos() {
    if (tb::CharacterController* mover = controller.Get()) mover->Move(glm::vec3(2.5f, 0.0f, 0.0f));
}

bool PlayerController::IsAvatarBody(const tb::Collider& other) {
    if (!other.gameObject().CompareTag("MainPlayer")) return false;
    // When no manager or avatar is found, the tag alone decides.
    if (GameManager::instance)
        if (tb::GameObject* avatar = GameManager::instance->player.Get())
            if (auto* player = avatar->GetComponent<PlayerController>())
                return player->colliderAction.Get() != &other.gameObject();
    return true;
}
