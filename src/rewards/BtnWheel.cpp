/*
 * While enabled, the component holds a click handler that opens the popup and a one-second tick
 * that rewrites the pill from the wheel's remaining wait. OnEnable sets up both and OnDisable
 * takes both down, so repeated enabling does not stack handlers.
 */
#include "rewards/BtnWheel.h"

#include "core/CurrencyManager.h"
#include "core/data/Language.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/FortuneWheelManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"

void BtnWheel::Awake() {
    if (!button) button = gameObject().GetComponent<tb::Button>();
}

void BtnWheel::OnEnable() {
    if (tb::Button* b = button.Get()) {
        // Remembers which button got the handler, since the public handle may be changed before
        // OnDisable has to remove it.
        bound_ = button;
        clickHandler_ = b->onClick.Add([this] {
            if (BaseUI* p = popup.Get()) p->ShowPopup(true);
        });
    }
    // Fills the pill at once instead of leaving old text until the first tick.
    Refresh();
    tick_ = engine().scheduler().Interval(*this, tb::Until::Inactive, 1.0, [this] { Refresh(); });
}

void BtnWheel::OnDisable() {
    if (tb::Button* b = bound_.Get()) b->onClick.Remove(clickHandler_);
    bound_.Reset();
    tick_.Dispose();
}

void BtnWheel::Refresh() {
    tb::Text* t = txtCountdown.Get();
    if (!t) return;
    const int left = FortuneWheelManager::FreeSpinSecondsLeft();
    if (left > 0) {
        t->text = CurrencyManager::ConvertTime2(left);
    } else if (LanguageManager::instance) {
        // Without a language manager the previous text stays.
        t->text = LanguageManager::instance->GetValueLanguage(LanguageId::Free);
    }
}

void BtnWheel::OnCloned(const tb::CloneMap& map) {
    map.Remap(button);
    map.Remap(txtCountdown);
    map.Remap(popup);
    // The copied handle names the source's button; clearing it keeps the clone from removing the
    // source's handler.
    bound_.Reset();
}

void BtnWheel::RegisterLayout(tb::UiLayoutLoader& loader) {
    loader.Register<BtnWheel>(
        "BtnWheel",
        [](BtnWheel&, tb::UiFieldReader& r) {
            std::string ignored;
            r.Path("txtCountdown", ignored);
        },
        [](BtnWheel& c, tb::UiFieldReader& r) {
            // An absent field leaves the handle empty, and Refresh then returns early.
            if (tb::GameObject* o = r.Has("txtCountdown") ? r.Object("txtCountdown") : nullptr)
                c.txtCountdown = o->GetComponent<tb::Text>();
        });
}
