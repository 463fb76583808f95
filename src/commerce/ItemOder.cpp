/*
 * Fills one order card and pays out a claim on it. SetInfo draws an order against the stock held
 * at that moment; btnClAIM takes the goods, pays gold and experience, fetches the next order from
 * the board and starts a one-second timer. Tick counts down and then has SetInfo draw the new
 * order. Claim and timer share timeTemp, the seconds left, and disposable, the running timer.
 */
#include "commerce/ItemOder.h"

#include <fmt/format.h>

#include "commerce/UIOder.h"
#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/StockMark.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

void PlaySound(int id) {
    if (AudioManager::instance) AudioManager::instance->PlaySound(id);
}

std::string Caption(int id) {
    return LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(id) : "";
}

}  // namespace

void ItemOder::Start() {
    if (tb::Button* b = btnClaim.Get()) {
        // Remembers the button the handler was added to, so OnDestroy removes it from that one
        // even if btnClaim is pointed elsewhere later.
        boundClaim_ = btnClaim;
        claimHandler_ = b->onClick.Add([this] { btnClAIM(); });
    }
}

void ItemOder::OnDestroy() {
    if (tb::Button* b = boundClaim_.Get()) b->onClick.Remove(claimHandler_);
    disposable.Dispose();
}

// Needs are summed per product first: two lines asking for 3 and 4 of one product want 7 in stock,
// so holding 5 is not enough although each line alone would pass. An order without needs counts as
// ready.
bool ItemOder::IsReady() const {
    for (const auto& [id, need] : oder.TotalNeeds())
        if (PlayerPrefSave::GetTotalProduct(id) < need) return false;
    return true;
}

void ItemOder::SetInfo(const Oder& o) {
    // Must come before the button is coloured at the end, because IsReady reads oder and not the
    // parameter. Tick may pass in oder itself, which makes this a harmless self-assignment.
    oder = o;
    const DataManager* data = DataManager::instance;
    for (auto& row : listItemProducts)
        if (tb::GameObject* g = row.Get()) g->SetActive(false);
    if (o.ProductNeed.size() > listItemProducts.size())
        tb::Log::Warn("ItemOder: {} has {} lines but the card shows {}", o.nameOder, o.ProductNeed.size(),
                      listItemProducts.size());
    // Lines of one product share the stock: each row is coloured by whether
    // the stock covers all of that product the order asks for.
    const std::map<int, int> needs = o.TotalNeeds();
    for (size_t i = 0; i < o.ProductNeed.size() && i < listItemProducts.size(); ++i) {
        tb::GameObject* row = listItemProducts[i].Get();
        if (!row) continue;
        row->SetActive(true);
        const ItemOderNeed& line = o.ProductNeed[i];
        const int have = PlayerPrefSave::GetTotalProduct(line.idProduct);
        if (tb::GameObject* icon = row->GetChild(0)) {
            if (auto* image = icon->GetComponent<tb::Image>()) {
                const ItemProduct* p = data ? data->Product(line.idProduct) : nullptr;
                image->sprite = p ? p->icon : std::string();
            }
            StockMark::Apply(*icon, have >= needs.at(line.idProduct));
        }
        if (tb::GameObject* label = row->GetChild(1))
            if (auto* text = label->GetComponent<tb::Text>()) {
                // The text shows the need of this line, the colour that of the whole product. With
                // 5 in stock and lines of 3 and 4, the rows read 5/3 and 5/4, both in
                // colorNotEnough, as 5 is below 7.
                text->text = fmt::format("{}/{}", have, line.countNeed);
                text->color = have < needs.at(line.idProduct) ? colorNotEnough : colorEnough;
            }
    }
    if (tb::Text* t = txtGold.Get()) t->text = CurrencyManager::Convert(o.gold);
    if (tb::Text* t = txtExp.Get()) t->text = CurrencyManager::Convert(o.exp);
    if (tb::Button* b = btnClaim.Get())
        if (auto* image = b->gameObject().GetComponent<tb::Image>())
            image->color = IsReady() ? spr_enough : spr_notEnough;
}

void ItemOder::btnClAIM() {
    // The overlay covers the button while it counts; a claim that reaches
    // the card anyway waits for the new order to show.
    if (IsCountingDown()) return;
    if (!IsReady()) {
        if (NotiManager::instance) NotiManager::instance->ShowNoti(Caption(LanguageId::OrderNotReady));
        PlaySound(kSoundNotReady);
        return;
    }
    // A copy: the posts below let the board redraw this card while it pays.
    const Oder claimed = oder;
    auto& bus = EventDispatcher::Instance();
    for (const ItemOderNeed& line : claimed.ProductNeed) {
        // Stock is taken line by line with an event after each, so listeners may see the order
        // partly deducted.
        PlayerPrefSave::ChangeTotalProduct(line.idProduct, -line.countNeed);
        bus.PostEvent<EventID::OnChangeProduct>();
    }
    const float gold = claimed.gold;
    const float exp = claimed.exp;
    if (UIController::instance) UIController::instance->ChangeGold(gold);
    bus.PostEvent<EventID::OnChangeExp>(exp);

    timeTemp = timeWait;
    if (tb::GameObject* overlay = objNextOder.Get()) overlay->SetActive(true);
    // The next order is stored at once, but this method does not draw it; Tick does. The payout is
    // unaffected, as gold and exp come from the claimed copy. The :: is needed because the member
    // UIOder hides the type of the same name.
    if (::UIOder* board = UIOder.Get()) oder = board->NewValueForItemOder(slot);
    WriteCountdown();
    // Stops a timer left from before, so that two do not count down the same timeTemp.
    disposable.Dispose();
    disposable = engine().scheduler().Interval(*this, tb::Until::Destroyed, 1.0, [this] { Tick(); });

    if (EffectManager::instance) {
        EffectManager::instance->SpawnIncomeTextUI(0, gold, false);
        EffectManager::instance->SpawnIncomeUI(1, kExpFlyCount);
    }
    PlayerPrefSave::SetFirstOder(1);
    AnalyticManager::LogEventSellbyOder();
    PlaySound(kSoundCoins);
    // Only the closing of the popup depends on the current mission; the mission event below is
    // posted after each paid claim.
    if (PlayerPrefSave::IdMissionCurrent() == kMissionOder)
        if (::UIOder* board = UIOder.Get())
            if (BaseUI* popup = board->popup.Get()) popup->HidePopup(true);
    bus.PostEvent<EventID::OnUpdateMission>(MessageMission{kMissionOder, 1});
}

void ItemOder::WriteCountdown() {
    tb::GameObject* overlay = objNextOder.Get();
    tb::GameObject* label = overlay ? overlay->GetChild(1) : nullptr;
    if (auto* text = label ? label->GetComponent<tb::Text>() : nullptr)
        text->text = Caption(LanguageId::NextOrderPrefix) + " " + CurrencyManager::ConvertTime(timeTemp);
}

// Once a second: the label always reads the whole seconds until the new
// order (5 at the claim, then 4, 3, 2, 1); at 0 the card shows it.
void ItemOder::Tick() {
    timeTemp -= 1;
    if (timeTemp > 0) {
        WriteCountdown();
        return;
    }
    timeTemp = 0;
    disposable.Dispose();
    if (tb::GameObject* overlay = objNextOder.Get()) overlay->SetActive(false);
    // The board's own entry for the slot comes first; the order stored at the claim is the
    // fallback when the board is gone or its list is too short.
    if (::UIOder* board = UIOder.Get(); board && slot < int(board->oders.size()))
        SetInfo(board->oders[size_t(slot)]);
    else
        SetInfo(oder);
}

void ItemOder::OnCloned(const tb::CloneMap& map) {
    map.Remap(btnClaim);
    map.Remap(txtGold);
    map.Remap(txtExp);
    map.Remap(objNextOder);
    for (auto& row : listItemProducts) map.Remap(row);
    map.Remap(UIOder);
    // Keeps OnDestroy of a clone from reaching for the source card's button; the clone's own Start
    // binds its own.
    boundClaim_.Reset();
}

void ItemOder::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"btnClaim", "txtGold", "txtExp", "objNextOder", "rows"};
    loader.Register<ItemOder>(
        "ItemOder",
        [](ItemOder& c, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
            r.Color("spr_enough", c.spr_enough);
            r.Color("spr_notEnough", c.spr_notEnough);
            r.Color("colorEnough", c.colorEnough);
            r.Color("colorNotEnough", c.colorNotEnough);
            if (r.Int("timeWait", c.timeWait) && c.timeWait < 1)
                r.Error("timeWait", "must be at least 1 second");
        },
        [](ItemOder& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            auto text = [&](const char* k) -> tb::Text* {
                tb::GameObject* g = object(k);
                return g ? g->GetComponent<tb::Text>() : nullptr;
            };
            if (tb::GameObject* g = object("btnClaim")) c.btnClaim = g->GetComponent<tb::Button>();
            c.txtGold = text("txtGold");
            c.txtExp = text("txtExp");
            c.objNextOder = object("objNextOder");
            if (tb::GameObject* rows = object("rows"))
                for (int i = 0; i < rows->childCount(); ++i)
                    c.listItemProducts.emplace_back(rows->GetChild(i));
        });
}
