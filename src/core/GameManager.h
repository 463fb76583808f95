// The farm scene's anchor: the avatar, the tutorial's guidance targets and
// the lock shown until level 4. It also empties the pool registry whenever
// the farm starts, since the previous scene's copies died with it.
#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class GameManager : public tb::Component {
    TB_COMPONENT(GameManager)
public:
    static GameManager* instance;

    tb::Handle<tb::GameObject> player;
    tb::Handle<tb::GameObject> objArrow;
    std::vector<tb::Handle<tb::GameObject>> targetMissionLookat;
    std::vector<tb::Handle<tb::GameObject>> targetArrowLookat;
    tb::Handle<tb::GameObject> objUnlockLevel4;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

    void OnLevelUp();

private:
    void ApplyLevelRule();
};
