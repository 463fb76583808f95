// Turns game state changes into scene loads: the farm (build index 1) and
// the decoration room (build index 2) are loaded on top of the start scene,
// one at a time, behind the loading popup.
#pragma once
#include "core/GameEnums.h"
#include "platform/scene/Component.h"

namespace tb {
class Routine;
}

class SceneController : public tb::Component {
    TB_COMPONENT(SceneController)
public:
    static constexpr int kFarmScene = 1;
    static constexpr int kDecorRoomScene = 2;

    void OnEnable() override;
    void OnDisable() override;

    void GameStateManager_OnStateChanged(GameState current, GameState last, const void* data);

private:
    tb::Routine LoadScene(int index);
};
