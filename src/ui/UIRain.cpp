#include "ui/UIRain.h"

#include "farm/WeatherManager.h"
#include "ui/BaseUI.h"

void UIRain::DoGetWard() {
    // Ignored by the manager while it already rains: a second video grants nothing more.
    if (WeatherManager::instance) WeatherManager::instance->StartRain(0.0f);
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
}
