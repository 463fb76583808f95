// The map chest's manager (one per farm): whether the chest is out, and the
// countdown until it comes back. From level 5 the saved "ChestTime" is
// resumed (0 or less: the chest is out at once); below level 5 every start
// and every level-up begins a fresh 120-second wait. The countdown runs on
// game time and saves the seconds left at every tick, so a restart resumes
// it where it stopped.
#pragma once
#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class ChestOnMap;

class ChestManager : public tb::Component {
    TB_COMPONENT(ChestManager)
public:
    static ChestManager* instance;
    static constexpr float TIME_CHEST = 120.0f;
    static constexpr int kFirstLevelKept = 5;  // from this level the saved wait is resumed

    tb::Handle<ChestOnMap> chestOnMap;
    float time = 0.0f;        // countdown value
    float timeMax = 0.0f;     // where it started
    tb::Subscription CountDownTime;
    float leftTime = 0.0f;    // the saved time read at the last check
    bool isShowing = false;

    void CheckChest();
    void ShowChest();
    void HideChest(float lefttime);
    // Seconds until the chest comes back; 0 while it is out.
    float SecondsLeft() const { return isShowing ? 0.0f : time; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void StartCountDownTime(float start, std::function<void()> complete, std::function<void()> actionReduce);
    void OnLevelUp() { CheckChest(); }
};
