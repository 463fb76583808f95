#include "ui/UIHarvest.h"

#include "farm/AutoHarvestManager.h"
#include "ui/BaseUI.h"

void UIHarvest::DoGetWard() {
    // Ignored by the manager while the boost runs: a second video grants nothing more.
    if (AutoHarvestManager::instance) AutoHarvestManager::instance->StartAutoHarvest(0.0f);
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
}
