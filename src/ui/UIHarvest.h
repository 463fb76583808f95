// The auto-harvest offer popup: watch a video, get 90 seconds of fields and
// trees harvesting themselves.
#pragma once
#include "ui/BoostOffer.h"

class UIHarvest : public BoostOffer {
    TB_COMPONENT(UIHarvest)
protected:
    void GrantBoost() override { DoGetWard(); }

private:
    // Starts auto-harvest (for 90 s) if the farm has it, and hides the popup.
    void DoGetWard();
};
