// Auto-harvest, the second timed boost: while it runs every crop field sows
// and harvests itself and ripe fruit trees shake themselves empty. One
// manager per farm scene; `instance` points to it while it lives. The
// seconds left are saved on every tick ("AutoHarvestTime").
#pragma once
#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class AutoHarvestManager : public tb::Component {
    TB_COMPONENT(AutoHarvestManager)
public:
    static inline AutoHarvestManager* instance = nullptr;
    static constexpr float TIME_AUTO = 90.0f;
    // Seconds after the manager first runs before a saved boost resumes.
    static constexpr double kStartCheckDelay = 2.0;

    bool isAuto = false;     // read every frame by crop fields and fruit trees
    float time = 0.0f;       // seconds left
    float timeMax = 0.0f;    // length of the current boost
    float startTime = 0.0f;  // the length the next boost uses
    tb::Subscription CountDownTime;  // the one-second tick of the running boost

    // Starts the boost for `time` seconds (90 when `time` <= 0); ignored while it runs.
    void StartAutoHarvest(float time);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CheckAutoStatus();
    void AutoHarvest();
    void StartCountDownTime(float length, std::function<void()> complete);
    void CompleteAuto();
};
