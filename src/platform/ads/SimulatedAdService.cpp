// The simulated ad service component: settings, network ownership, engine services.
#include "platform/ads/SimulatedAdService.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"

namespace tb {

void SimulatedAdService::Awake() {
    Engine& e = engine();
    // Returning here leaves network_ null, and that null is how OnDestroy knows this instance
    // registered nothing and must leave the running network's services alone.
    if (e.GetService<AdNetwork>()) {
        Log::Warn("ads: an ad network is already running; the service on '{}' stays idle",
                  gameObject().name());
        return;
    }
    if (given_) {
        settings_ = *given_;
    } else {
        std::string error;
        if (!LoadAdSettings(DefaultAdSettingsFile(), settings_, error)) {
            e.Fail(error);
            return;
        }
    }
    network_ = std::make_unique<SimulatedAdNetwork>(e, settings_);
    e.SetService<AdNetwork>(network_.get());
    e.SetService<SimulatedAdNetwork>(network_.get());
    e.SetService<AdSettings>(&settings_);
}

void SimulatedAdService::OnDestroy() {
    if (!network_) return;
    Engine& e = engine();
    // The services are raw pointers into this component, so they are withdrawn before the network
    // is destroyed, and only while the registered network is still this one; another network's
    // registration is left in place.
    if (e.GetService<AdNetwork>() == network_.get()) {
        e.SetService<AdNetwork>(nullptr);
        e.SetService<SimulatedAdNetwork>(nullptr);
        e.SetService<AdSettings>(nullptr);
    }
    network_.reset();
}

}  // namespace tb
