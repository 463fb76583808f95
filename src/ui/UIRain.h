// The rain offer popup: watch a video, get 90 seconds of rain.
#pragma once
#include "ui/BoostOffer.h"

class UIRain : public BoostOffer {
    TB_COMPONENT(UIRain)
public:
    // Starts the rain (for 90 s) if the farm has weather, and hides the popup.
    void DoGetWard();

protected:
    void GrantBoost() override { DoGetWard(); }
};
