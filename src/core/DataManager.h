// The data holder of the start scene: the whole catalogue, the first-run
// balances, the start count, and the routine that starts the farm.
#pragma once
#include <string>

#include "core/data/Catalogue.h"
#include "platform/scene/Component.h"

namespace tb {
class Routine;
}

class DataManager : public tb::Component, public Catalogue {
    TB_COMPONENT(DataManager)
public:
    static DataManager* instance;

    DataManager() = default;
    explicit DataManager(const Catalogue& catalogue) : Catalogue(catalogue) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // A customer name drawn uniformly from the list.
    std::string RandomName();
    // Scales every product time by the configured factor (once per run),
    // then starts loading the farm.
    void Config_TimeAllProduct();

private:
    tb::Routine LoadFarm();
    bool timeScaled_ = false;
};
