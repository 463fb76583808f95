/*
 * Keeps the orders in `oders` and mirrors them onto `listItemOder` by index, so order i is shown
 * by card i. Start fills the list through NewOder, and level-ups run the same method again; both
 * draw order contents through DrawSlot. Opening goes through ShowOderOnUI, which shows the popup
 * and fills the cards, while closing runs from the popup's hide event into OncloseUIOder. Stock
 * changes arrive as OnChangeProduct, which this code also posts itself after drawing orders.
 */
#include "commerce/UIOder.h"

#include "commerce/ItemOder.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/RemoteConfigManager.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiLayoutLoader.h"
#include "player/CameraOverview.h"
#include "rewards/AnalyticManager.h"
#include "ui/BaseUI.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

// The clean-up after closing hangs on the popup's hide event, not on the close button, whose
// handler merely asks the popup to hide.
void UIOder::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
    if (BaseUI* p = popup.Get()) {
        tb::UiEvent hide;
        hide.Add([this] { OncloseUIOder(); });
        p->eventHide.push_back(std::move(hide));
    }
    for (auto& card : listItemOder)
        if (ItemOder* c = card.Get()) c->UIOder = this;
}

void UIOder::OnEnable() {
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener<EventID::OnLevelUp>(this, &UIOder::OnLevelUp);
    bus.RegisterListener<EventID::OnShowUIOder>(this, &UIOder::OnShowUIOder);
    bus.RegisterListener<EventID::OnChangeProduct>(this, &UIOder::OnChangeProduct);
    if (tb::Button* b = btnClose.Get()) {
        // The button is remembered apart from `btnClose`, so OnDisable takes the handler off the
        // very button that got it, even if `btnClose` has changed since.
        boundClose_ = btnClose;
        closeHandler_ = b->onClick.Add([this] {
            if (BaseUI* p = popup.Get()) p->HidePopup(true);
        });
    }
    BindHudButton();
}

void UIOder::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnLevelUp>(this, &UIOder::OnLevelUp);
    EventDispatcherExtension::RemoveListener<EventID::OnShowUIOder>(this, &UIOder::OnShowUIOder);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeProduct>(this, &UIOder::OnChangeProduct);
    if (tb::Button* b = boundClose_.Get()) b->onClick.Remove(closeHandler_);
    if (tb::Button* b = boundHud_.Get()) b->onClick.Remove(hudHandler_);
    boundClose_.Reset();
    boundHud_.Reset();
}

// The HUD lives in the start scene and outlasts the farm: the board adds its
// press handler while it is active and takes it off again.
void UIOder::BindHudButton() {
    ::UIMain* hud = UIController::instance ? UIController::instance->UIMain.Get() : nullptr;
    tb::GameObject* object = hud ? hud->gameObject().Find(kHudButtonPath) : nullptr;
    tb::Button* button = object ? object->GetComponent<tb::Button>() : nullptr;
    // Without a HUD button `boundHud_` stays empty, and OnDisable then has nothing to remove.
    if (!button) return;
    boundHud_ = button;
    hudHandler_ = button->onClick.Add([this] { ShowOderOnUI(); });
}

void UIOder::Start() {
    popup = gameObject().GetComponent<BaseUI>();
    dataManager = DataManager::instance;
    NewOder();
    // Runs after NewOder because slot 0 must exist first. The preset replaces the whole drawn
    // order, its name included, and the number of orders stays the same.
    if (PlayerPrefSave::FirstOder() == 0 && !oders.empty()) {
        if (const Catalogue* data = Data()) FirstOder = FirstOderPreset(*data);
        oders[0] = FirstOder;
    }
}

// `dataManager` is set in Start, but a level-up can be heard from OnEnable on; the fallback to the
// global instance covers that gap.
const Catalogue* UIOder::Data() const {
    if (const DataManager* d = dataManager.Get()) return d;
    return DataManager::instance;
}

void UIOder::DrawSlot(Oder& o, int slot) {
    const Catalogue* data = Data();
    if (!data) {
        tb::Log::Warn("UIOder: no catalogue, order {} stays empty", slot);
        // Clearing the lines keeps a redrawn slot from still showing its previous order.
        o.ProductNeed.clear();
        return;
    }
    const float configTime =
        RemoteConfigManager::instance ? RemoteConfigManager::instance->Config_Time : 1.0f;
    DrawOderLines(o, slot, PlayerPrefSave::LevelCurrent(), *data, configTime, engine().random());
}

// Only ever adds: with 3 orders and a level count of 5 it draws slots 3 and 4, and with a lower
// count it removes nothing.
void UIOder::NewOder() {
    const Catalogue* data = Data();
    if (!data) return;
    const int count = data->OrderTemplateForLevel(PlayerPrefSave::LevelCurrent()).CountOder;
    int a = int(oders.size());
    const bool open = IsOpen();
    while (a < count) {
        Oder o;
        o.nameOder = Oder::NameOf(a);
        DrawSlot(o, a);
        // The push may move the whole vector, which invalidates references into `oders`, such as
        // one returned by NewValueForItemOder. `o` is moved from here, so the card below reads
        // oders.back().
        oders.push_back(std::move(o));
        // A board open at the level-up shows its new card at once.
        if (open && size_t(a) < listItemOder.size())
            if (ItemOder* card = listItemOder[size_t(a)].Get()) {
                card->gameObject().SetActive(true);
                card->slot = a;
                card->SetInfo(oders.back());
            }
        ++a;
    }
    // Posted even when no order was added. This board listens too, so when open it redraws its own
    // cards in response.
    EventDispatcher::Instance().PostEvent<EventID::OnChangeProduct>();
}

void UIOder::OnLevelUp() {
    NewOder();
}

// The returned reference points into `oders`, so use it before the board grows. A slot outside the
// list yields a shared empty order instead, and nothing is drawn or posted.
const Oder& UIOder::NewValueForItemOder(int slot) {
    static const Oder kNone{};
    if (slot < 0 || size_t(slot) >= oders.size()) return kNone;
    Oder& o = oders[size_t(slot)];
    DrawSlot(o, slot);
    EventDispatcher::Instance().PostEvent<EventID::OnChangeProduct>();
    return o;
}

bool UIOder::IsOpen() const {
    const BaseUI* p = popup.Get();
    return p && p->IsShown();
}

void UIOder::FillCards() {
    // All cards are hidden first, so those without an order stay hidden: 5 cards and 3 orders
    // leave cards 3 and 4 off.
    for (auto& card : listItemOder)
        if (ItemOder* c = card.Get()) c->gameObject().SetActive(false);
    if (oders.size() > listItemOder.size())
        tb::Log::Warn("UIOder: {} orders but {} cards", oders.size(), listItemOder.size());
    for (size_t i = 0; i < oders.size() && i < listItemOder.size(); ++i) {
        ItemOder* c = listItemOder[i].Get();
        if (!c) continue;
        c->gameObject().SetActive(true);
        c->UIOder = this;
        // The slot is set before SetInfo, so the card already knows its place in `oders` when it
        // is filled.
        c->slot = int(i);
        c->SetInfo(oders[i]);
    }
}

void UIOder::ShowOderOnUI() {
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
    FillCards();
    if (UIController::instance)
        if (::UIMain* hud = UIController::instance->UIMain.Get()) hud->OnOffUIMachine(false);
    AnalyticManager::LogEventOpen_Oder(0);
}

void UIOder::OnShowUIOder(tb::Transform* target) {
    if (target && CameraOverview::instance) {
        CameraOverview::instance->ViewTarget(*target);
        // Set only when the camera was really turned to the board. The HUD button calls
        // ShowOderOnUI directly and leaves the flag alone.
        framed_ = true;
    }
    ShowOderOnUI();
}

// The camera is released only if OnShowUIOder framed the board. The flag is cleared in any case,
// so a later opening from the HUD button does not release a camera view it never took.
void UIOder::OncloseUIOder() {
    if (CameraOverview::instance && framed_) CameraOverview::instance->HideTarget();
    framed_ = false;
    // Opening hid the HUD's columns (from the fifth mission on); they come
    // back on every close, or the orders button itself would stay hidden
    // through the rest of the tutorial.
    if (UIController::instance)
        if (::UIMain* hud = UIController::instance->UIMain.Get()) hud->OnOffUIMachine(true);
}

void UIOder::OnChangeProduct() {
    // A closed board can skip this, since ShowOderOnUI fills every card afresh.
    if (!IsOpen()) return;
    for (size_t i = 0; i < listItemOder.size() && i < oders.size(); ++i) {
        ItemOder* c = listItemOder[i].Get();
        if (c && c->gameObject().activeSelf() && !c->IsCountingDown()) c->SetInfo(oders[i]);
    }
}

void UIOder::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(btnClose);
    map.Remap(dataManager);
    for (auto& card : listItemOder) map.Remap(card);
    // These name the buttons the original registered on. Kept in the clone, they would let its
    // OnDisable remove handlers that are not its own; its own OnEnable binds anew.
    boundClose_.Reset();
    boundHud_.Reset();
}

void UIOder::RegisterLayout(tb::UiLayoutLoader& loader) {
    ItemOder::RegisterLayout(loader);
    loader.Register<UIOder>(
        "UIOder",
        [](UIOder&, tb::UiFieldReader& r) {
            std::string ignored;
            r.Path("cards", ignored);
            r.Path("btnClose", ignored);
        },
        [](UIOder& c, tb::UiFieldReader& r) {
            if (tb::GameObject* cards = r.Has("cards") ? r.Object("cards") : nullptr)
                for (int i = 0; i < cards->childCount(); ++i)
                    if (auto* card = cards->GetChild(i)->GetComponent<ItemOder>())
                        c.listItemOder.emplace_back(card);
            if (tb::GameObject* g = r.Has("btnClose") ? r.Object("btnClose") : nullptr)
                c.btnClose = g->GetComponent<tb::Button>();
        });
}
