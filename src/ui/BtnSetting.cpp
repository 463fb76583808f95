/*
 * Opens the popup on a click; the handler lives from OnEnable to OnDisable, and button_ keeps the
 * button that holds it.
 */
#include "ui/BtnSetting.h"

#include "platform/ui/Button.h"
#include "ui/BaseUI.h"

void BtnSetting::Open() {
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
}

void BtnSetting::OnEnable() {
    tb::Button* button = gameObject().GetComponent<tb::Button>();
    if (!button) return;
    button_ = button;
    handler_ = button->onClick.Add([this] { Open(); });
}

void BtnSetting::OnDisable() {
    if (tb::Button* button = button_.Get()) button->onClick.Remove(handler_);
    handler_ = 0;
    button_.Reset();
}
