/*
 * Ties a button's click to an analytics report while the component is enabled, keeping the
 * handler's id so that disabling can detach it.
 */
#include "ui/UIMiniMap.h"

#include "platform/ui/Button.h"
#include "rewards/AnalyticManager.h"

void UIMiniMap::Open() { AnalyticManager::LogEventOpen_MiniMap(); }

void UIMiniMap::OnEnable() {
    tb::Button* button = gameObject().GetComponent<tb::Button>();
    if (!button) return;
    button_ = button;
    handler_ = button->onClick.Add([this] { Open(); });
}

void UIMiniMap::OnDisable() {
    if (tb::Button* button = button_.Get()) button->onClick.Remove(handler_);
    handler_ = 0;
    button_.Reset();
}
