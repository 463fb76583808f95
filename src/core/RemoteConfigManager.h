// The configuration service: the time scale applied to every production
// time. There is no remote fetch; the default set with the scene applies.
#pragma once
#include "platform/scene/Component.h"

class RemoteConfigManager : public tb::Component {
    TB_COMPONENT(RemoteConfigManager)
public:
    static RemoteConfigManager* instance;

    float default_Config_Time = 1.0f;
    float Config_Time = 1.0f;

    void Awake() override;
    void OnDestroy() override;

    // Applies the default configuration and starts the farm's loading.
    void SetDataFail();
    void InitData() { SetDataFail(); }
};
