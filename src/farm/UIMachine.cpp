/*
 * Presents one machine at a time in a popup. An OnShowUIMachine message sets the title, fills the
 * rows, turns the camera and hides the HUD group. Closing runs the other way: the close button and
 * OnHideUIMachine only ask the popup to hide, and its hide event, hooked in Awake, calls Close to
 * undo the rest. The message listeners and the button handler last from OnEnable to OnDisable.
 */
#include "farm/UIMachine.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "farm/ItemUIMachine.h"
#include "farm/MachineController.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "player/CameraOverview.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

void ShowHudGroup(bool shown) {
    if (UIController::instance)
        if (UIMain* hud = UIController::instance->UIMain.Get()) hud->OnOffUIMachine(shown);
}

}  // namespace

void UIMachine::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
    if (BaseUI* p = popup.Get()) {
        // Every way the popup closes (its button, Escape, the avatar walking
        // off, a tutorial collection) gives the camera and the HUD back.
        tb::UiEvent hide;
        hide.Add([this] { Close(); });
        p->eventHide.push_back(std::move(hide));
    }
    // Each row gets the popup's handle here, so ListProduce must be filled before Awake runs.
    for (auto& row : ListProduce)
        if (ItemUIMachine* r = row.Get()) r->popupMachine = popup;
}

void UIMachine::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnShowUIMachine>(this, &UIMachine::OnShowUIMachine);
    EventDispatcher::Instance().RegisterListener<EventID::OnHideUIMachine>(this, &UIMachine::OnHideUIMachine);
    if (tb::Button* b = btnClose.Get()) {
        // Remembered apart from btnClose, so OnDisable takes the handler off the very button that
        // received it, even if btnClose names another by then.
        boundClose_ = btnClose;
        closeHandler_ = b->onClick.Add([this] {
            if (BaseUI* p = popup.Get()) p->HidePopup(true);
        });
    }
}

void UIMachine::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnShowUIMachine>(this, &UIMachine::OnShowUIMachine);
    EventDispatcherExtension::RemoveListener<EventID::OnHideUIMachine>(this, &UIMachine::OnHideUIMachine);
    if (tb::Button* b = boundClose_.Get()) b->onClick.Remove(closeHandler_);
    boundClose_.Reset();
}

void UIMachine::OnShowUIMachine(const MessageUIMachine& message) {
    MachineController* shown = message.machine;
    // A message without a machine leaves the popup and the machine shown before as they are.
    if (!shown) return;
    machine = shown;
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
    if (tb::Text* t = txtTitle.Get())
        t->text = LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(shown->IdNameMachine)
                                            : std::string();
    // Rows beyond the machine's lines are switched off: with 4 rows and 2 lines, rows 0 and 1 are
    // filled and rows 2 and 3 hidden. Lines beyond the last row are not displayed.
    const size_t lines = shown->listProduce.size();
    for (size_t r = 0; r < ListProduce.size(); ++r) {
        ItemUIMachine* row = ListProduce[r].Get();
        if (!row) continue;
        row->gameObject().SetActive(r < lines);
        if (r < lines) row->SetInfo(int(r), *shown);
    }
    if (CameraOverview::instance) CameraOverview::instance->ViewTarget(shown->transform());
    ShowHudGroup(false);
}

void UIMachine::OnHideUIMachine() {
    if (BaseUI* p = popup.Get())
        if (p->IsShown()) p->HidePopup(true);
}

void UIMachine::Close() {
    for (auto& row : ListProduce)
        if (ItemUIMachine* r = row.Get()) r->StopRefresh();
    if (CameraOverview::instance) CameraOverview::instance->HideTarget();
    // During mission 8 the group stays hidden after closing; from mission 9 on it returns.
    if (PlayerPrefSave::IdMissionCurrent() > kHudBackAfterMission) ShowHudGroup(true);
}

void UIMachine::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(txtTitle);
    map.Remap(btnClose);
    for (auto& row : ListProduce) map.Remap(row);
    machine.Reset();
    // The copied handle would still name the original's button; cleared, it cannot make the copy's
    // OnDisable remove a handler there.
    boundClose_.Reset();
}

void UIMachine::RegisterLayout(tb::UiLayoutLoader& loader) {
    ItemUIMachine::RegisterLayout(loader);
    loader.Register<UIMachine>(
        "UIMachine",
        [](UIMachine&, tb::UiFieldReader& r) {
            // This callback reads the fields as paths and drops the text; the objects are looked
            // up in the second one.
            std::string ignored;
            for (const char* k : {"txtTitle", "btnClose", "rows"}) r.Path(k, ignored);
        },
        [](UIMachine& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            if (tb::GameObject* o = object("txtTitle")) c.txtTitle = o->GetComponent<tb::Text>();
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
            // Direct children are taken in their order, which decides the production line each row
            // shows.
            if (tb::GameObject* rows = object("rows"))
                for (const auto& child : rows->children())
                    if (auto* row = child->GetComponent<ItemUIMachine>()) c.ListProduce.emplace_back(row);
        });
}
