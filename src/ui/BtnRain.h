// The rain button of the heads-up display: pulses until pressed, opens
// the rain offer, counts the boost down on its badge
// (OnRainTimeChanged) and rests out of sight for a minute after the boost.
#pragma once
#include "ui/BoostButton.h"

class BtnRain : public BoostButton {
    TB_COMPONENT(BtnRain)
public:
    void OnRainTimeChanged(float time) { OnTimeChanged(time); }

protected:
    void Listen(bool on) override;
    float SavedSeconds() const override;
};
