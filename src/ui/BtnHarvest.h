// The auto-harvest button of the heads-up display: pulses until pressed, opens
// the auto-harvest offer, counts the boost down on its badge
// (OnAutoHarvestTimeChanged) and rests out of sight for a minute after the boost.
#pragma once
#include "ui/BoostButton.h"

class BtnHarvest : public BoostButton {
    TB_COMPONENT(BtnHarvest)
public:
    void OnAutoHarvestTimeChanged(float time) { OnTimeChanged(time); }

protected:
    void Listen(bool on) override;
    float SavedSeconds() const override;
};
