// The scene object side of the simulated ad network: it reads the ad
// settings, owns the network for its lifetime and offers it to the game as
// the engine services AdNetwork (the client contract), SimulatedAdNetwork
// (policy and overlay, for the UI and automation) and AdSettings (the ids).
// A second service while one is running stays idle.
#pragma once
#include <memory>
#include <optional>

#include "platform/ads/AdSettings.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/scene/Component.h"

namespace tb {

class SimulatedAdService : public Component {
    TB_COMPONENT_NOCLONE(SimulatedAdService)
public:
    // Reads the settings from assets/data/config.json when it first runs;
    // bad settings stop the game with a message naming the file and field.
    SimulatedAdService() = default;
    // Uses the given settings (tests).
    explicit SimulatedAdService(const AdSettings& settings) : given_(settings) {}

    void Awake() override;
    void OnDestroy() override;

    // Null before it first ran, when it stays idle, or with bad settings.
    SimulatedAdNetwork* network() const { return network_.get(); }

private:
    std::optional<AdSettings> given_;
    AdSettings settings_;
    std::unique_ptr<SimulatedAdNetwork> network_;
};

}  // namespace tb
