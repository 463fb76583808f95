#include "ui/CanvasHelper.h"

bool CanvasHelper::LandScape = true;
bool CanvasHelper::IsPC = true;

bool CanvasHelper::IsMobilePlatform() {
#if defined(__ANDROID__) || defined(TB_MOBILE_BUILD)
    return true;
#else
    return false;
#endif
}

void CanvasHelper::Reset() {
    LandScape = true;
    IsPC = true;
}
