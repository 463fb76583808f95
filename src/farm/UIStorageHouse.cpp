/*
 * Keeps a list of rows in step with the stock and sells from a second panel. BuildRows makes one
 * row per catalogue product, a single time; after that RefreshRows shows, hides and recounts them.
 * One number serves as product id, catalogue index and row index. idProductChoose and currentCount
 * carry the choice from ShowInfoSell through the count buttons to Sell, and UpdateInfoSell brings
 * the count back into range after each change. Button handlers go through Bind and leave in
 * OnDisable, while the hide handlers of both popups are hooked once and lead to OnLayerHidden.
 */
#include "farm/UIStorageHouse.h"

#include <algorithm>
#include <string>

#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "player/CameraOverview.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

// The parts of a row, by name.
constexpr const char* kRowName = "Name";
constexpr const char* kRowIcon = "Icon";
constexpr const char* kRowCount = "Count";
constexpr const char* kRowSell = "BtnSell";

// Gives null for a missing row, a missing part or a part without the component, so callers have a
// single pointer to test.
template <typename T>
T* Part(tb::GameObject* row, const char* name) {
    tb::GameObject* part = row ? row->Find(name) : nullptr;
    return part ? part->GetComponent<T>() : nullptr;
}

// Without a LanguageManager the text is empty, so labels can be filled before one exists.
std::string Language(int id) {
    return LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(id) : std::string();
}

}  // namespace

// Copies the layout links and leaves the rest at its defaults: rows, bound handlers, the chosen
// product and both flags. A copied hideHooked_ of true would keep the copy from ever hooking its
// popups, and a copied bound_ would let it remove the original's handlers. A new layout field has
// to be added here by hand, and to OnCloned as well.
UIStorageHouse::UIStorageHouse(const UIStorageHouse& other)
    : Component(other),
      popup(other.popup),
      Item(other.Item),
      tfContent(other.tfContent),
      objEmpty(other.objEmpty),
      popupSell(other.popupSell),
      imgFill(other.imgFill),
      icon(other.icon),
      txtCount(other.txtCount),
      txtPrice(other.txtPrice),
      txtCountFill(other.txtCountFill),
      btnClose(other.btnClose),
      btnMinus(other.btnMinus),
      btnPlus(other.btnPlus),
      btnMax(other.btnMax),
      btnSell(other.btnSell),
      btnCloseSell(other.btnCloseSell) {}

// A price of 3 and a count of 5 give 3 * 5 * 0.5 = 7.5. Both the price shown on the panel and the
// gold paid by Sell come from here, so they agree for the same count.
double UIStorageHouse::SalePrice(float price, int count) {
    // Single precision, as the catalogue's prices are, then widened.
    return double(price * float(count) * kSellShare);
}

// Integer division rounds down: a stock of 7 starts at 3. Stocks of 0 and 1 both start at 1.
int UIStorageHouse::StartCount(int stock) {
    return stock < 2 ? 1 : stock / 2;
}

// ---- Lifecycle -------------------------------------------------------------------

void UIStorageHouse::Start() {
    // Must come before BuildRows, which gives up without a catalogue.
    dataManager = DataManager::instance;
    BuildRows();
    RefreshRows();
}

void UIStorageHouse::OnEnable() {
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener<EventID::OnShowUIStorage>(this, &UIStorageHouse::OnShowUIStorage);
    bus.RegisterListener<EventID::OnHideUIStorage>(this, &UIStorageHouse::OnHideUIStorage);
    bus.RegisterListener<EventID::OnChangeLaguage>(this, &UIStorageHouse::OnChangeLaguage);
    bus.RegisterListener<EventID::OnChangeProduct>(this, &UIStorageHouse::OnChangeProduct);
    if (!hideHooked_) {
        // However the popup closes (the zone left, a close button, Escape,
        // a sale), the camera and the HUD's columns come back once neither
        // the list nor the sell panel is open.
        for (BaseUI* layer : {popup.Get(), popupSell.Get()})
            if (layer) {
                tb::UiEvent hidden;
                hidden.Add([this] { OnLayerHidden(); });
                layer->eventHide.push_back(std::move(hidden));
            }
        // OnDisable leaves these hide handlers in place, so without the flag each further enable
        // would add another pair and OnLayerHidden would run several times for one close.
        hideHooked_ = true;
    }
    // The buttons are bound anew on each enable because OnDisable removes their handlers.
    Bind(btnClose, [this] { OnCloseUIStorage(); });
    Bind(btnMinus, [this] { BtnChangeCount(false); });
    Bind(btnPlus, [this] { BtnChangeCount(true); });
    Bind(btnMax, [this] { BtnMax(); });
    Bind(btnSell, [this] { Sell(); });
    Bind(btnCloseSell, [this] {
        if (BaseUI* p = popupSell.Get()) p->HidePopup(true);
    });
    // The HUD's storage button opens the list; the HUD itself answers its badge.
    if (UIController::instance)
        if (::UIMain* hud = UIController::instance->UIMain.Get())
            Bind(hud->buttonStorage, [this] { ShowStorageOnUI(); });
    // On the first enable the list is still empty and this loop does nothing; BuildRows binds the
    // rows itself. After a disable and a new enable, it gives the existing rows their handlers
    // back. The index is captured by value, so each button keeps its own product id.
    for (size_t i = 0; i < ListProduct.size(); ++i)
        if (tb::GameObject* row = ListProduct[i].Get())
            Bind(Part<tb::Button>(row, kRowSell), [this, id = int(i)] { ShowInfoSell(id); });
}

void UIStorageHouse::OnDisable() {
    // Each registration in OnEnable needs its counterpart here, or the dispatcher would go on
    // calling a disabled popup.
    EventDispatcherExtension::RemoveListener<EventID::OnShowUIStorage>(this,
                                                                       &UIStorageHouse::OnShowUIStorage);
    EventDispatcherExtension::RemoveListener<EventID::OnHideUIStorage>(this,
                                                                       &UIStorageHouse::OnHideUIStorage);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeLaguage>(this,
                                                                       &UIStorageHouse::OnChangeLaguage);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeProduct>(this,
                                                                       &UIStorageHouse::OnChangeProduct);
    // The HUD outlives the farm: its button must not keep calling into a popup that is gone.
    for (Bound& b : bound_)
        if (tb::Button* button = b.button.Get()) button->onClick.Remove(b.handler);
    // The ids are spent once removed; kept, they would be removed a second time at the next
    // disable.
    bound_.clear();
}

// Adds the handler and notes its id with the button, which is what lets OnDisable remove exactly
// this one and leave handlers added by others. An unset button is skipped, so a layout may leave
// one out.
void UIStorageHouse::Bind(const tb::Handle<tb::Button>& button, std::function<void()> action) {
    tb::Button* b = button.Get();
    if (!b) return;
    bound_.push_back(Bound{button, b->onClick.Add(std::move(action))});
}

void UIStorageHouse::OnCloned(const tb::CloneMap& map) {
    // Points the copied links at the matching objects of the copy. The rows and the bound buttons
    // need no remapping, since the copy constructor leaves those lists empty.
    for (auto* h : {&Item, &tfContent, &objEmpty}) map.Remap(*h);
    map.Remap(popup);
    map.Remap(popupSell);
    map.Remap(imgFill);
    map.Remap(icon);
    for (auto* h : {&txtCount, &txtPrice, &txtCountFill}) map.Remap(*h);
    for (auto* h : {&btnClose, &btnMinus, &btnPlus, &btnMax, &btnSell, &btnCloseSell}) map.Remap(*h);
}

// ---- Rows ------------------------------------------------------------------------

void UIStorageHouse::BuildRows() {
    // OpenList calls this at every opening, so a finished build must return here or the rows would
    // be doubled.
    if (rowsBuilt_) return;
    const DataManager* data = dataManager.Get();
    tb::GameObject* templateRow = Item.Get();
    tb::GameObject* content = tfContent.Get();
    if (!data || !templateRow || !content) {
        tb::Log::Warn("UIStorageHouse: no catalogue or no row template, the list stays empty");
        return;
    }
    // Set only after the checks above, so a failed attempt is tried again at the next opening.
    rowsBuilt_ = true;
    // The template goes first: its own handlers (the click sound) leave it,
    // so the copies start with clean buttons and wake with their own.
    templateRow->SetActive(false);
    const auto& products = data->dataProduct.listProduct;
    ListProduct.clear();
    ListProduct.reserve(products.size());
    for (size_t i = 0; i < products.size(); ++i) {
        tb::GameObject& row = engine().scenes().Instantiate(*templateRow, content);
        row.SetName("Item_" + std::to_string(i));
        // Products without stock get a row too: leaving one out would shift the later rows, and
        // Row would return the wrong product's. Both callers run RefreshRows afterwards, which
        // hides the rows with nothing to show.
        ListProduct.emplace_back(&row);
        if (tb::Text* name = Part<tb::Text>(&row, kRowName)) name->text = Language(products[i].idLanguage);
        if (tb::Image* picture = Part<tb::Image>(&row, kRowIcon)) picture->sprite = products[i].icon;
        if (tb::Button* sell = Part<tb::Button>(&row, kRowSell)) {
            // Has to come before Bind, or it would also take away the handler just added.
            sell->onClick.RemoveAll();
            // Bound now when the popup is already live; otherwise its next enable binds it.
            if (isActiveAndEnabled()) Bind(sell, [this, id = int(i)] { ShowInfoSell(id); });
        }
    }
}

// The negative test comes first because the cast to size_t would turn -1 into a huge number. The
// result can also be null for a valid id, when the row object itself is gone.
tb::GameObject* UIStorageHouse::Row(int idProduct) const {
    if (idProduct < 0 || size_t(idProduct) >= ListProduct.size()) return nullptr;
    return ListProduct[size_t(idProduct)].Get();
}

void UIStorageHouse::UpdateInfoProduct(int id) {
    tb::GameObject* row = Row(id);
    if (!row) return;
    const int stock = PlayerPrefSave::GetTotalProduct(id);
    // The count text is left stale on a hidden row; it is written again when the row returns.
    if (stock <= 0) {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    if (tb::Text* count = Part<tb::Text>(row, kRowCount)) count->text = std::to_string(stock);
}

// Updates each row from the stock and then reads back whether it is on, so the empty notice
// follows the same rule as the rows. With no rows built, nothing sets the flag and the notice
// shows.
void UIStorageHouse::RefreshRows() {
    bool any = false;
    for (size_t i = 0; i < ListProduct.size(); ++i) {
        UpdateInfoProduct(int(i));
        if (tb::GameObject* row = ListProduct[i].Get()) any = any || row->activeSelf();
    }
    if (tb::GameObject* empty = objEmpty.Get()) empty->SetActive(!any);
}

void UIStorageHouse::OnChangeLaguage() {
    const DataManager* data = dataManager.Get();
    if (!data) return;
    const auto& products = data->dataProduct.listProduct;
    // Both sizes bound the loop, because the row list stays empty until the rows are built.
    for (size_t i = 0; i < ListProduct.size() && i < products.size(); ++i)
        if (tb::Text* name = Part<tb::Text>(ListProduct[i].Get(), kRowName))
            name->text = Language(products[i].idLanguage);
    if (IsSellShown()) UpdateInfoSell();  // the price line's label
}

// A closed list is skipped because OpenList refreshes it anyway. An open sell panel is updated so
// its count is brought down when the stock shrinks: 6 chosen from 10 becomes 4 when only 4 are
// left.
void UIStorageHouse::OnChangeProduct() {
    // Stock that arrives or leaves while the popup is open shows at once.
    if (IsListShown()) RefreshRows();
    if (IsSellShown()) UpdateInfoSell();
}

// ---- The list --------------------------------------------------------------------

bool UIStorageHouse::IsListShown() const {
    const BaseUI* p = popup.Get();
    return p && p->IsShown();
}

bool UIStorageHouse::IsSellShown() const {
    const BaseUI* p = popupSell.Get();
    return p && p->IsShown();
}

// Shared by both ways of opening. The rows are refreshed each time, since stock changes that
// arrived while the list was closed were not applied to them.
void UIStorageHouse::OpenList() {
    BuildRows();
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
    RefreshRows();
    AnswerBadge();
    if (UIController::instance)
        if (::UIMain* hud = UIController::instance->UIMain.Get()) hud->OnOffUIMachine(false);
}

void UIStorageHouse::ShowStorageOnUI() {
    OpenList();
    AnalyticManager::LogEventOpen_Storage(1);
}

// Without a target the list still opens and the camera stays where it is. The event argument tells
// the two entrances apart: 0 from here, 1 from the HUD button.
void UIStorageHouse::OnShowUIStorage(tb::Transform* target) {
    OpenList();
    if (target && CameraOverview::instance) CameraOverview::instance->ViewTarget(*target);
    AnalyticManager::LogEventOpen_Storage(0);
}

void UIStorageHouse::OnHideUIStorage() {
    // Walking out after the list was closed by its button finds it hidden already, and the popup
    // is not asked to hide again.
    if (BaseUI* p = popup.Get())
        if (p->IsShown()) p->HidePopup(true);
}

void UIStorageHouse::OnCloseUIStorage() {
    OnHideUIStorage();
}

void UIStorageHouse::OnLayerHidden() {
    // Runs when either popup hides and waits for the second. If the avatar leaves with the sell
    // panel open, the list hides first and this returns; the camera and the HUD come back when the
    // panel hides too. It needs a popup to report itself as not shown by the time its hide event
    // fires.
    if (IsListShown() || IsSellShown()) return;
    if (CameraOverview::instance) CameraOverview::instance->HideTarget();
    if (UIController::instance)
        if (::UIMain* hud = UIController::instance->UIMain.Get()) hud->OnOffUIMachine(true);
}

void UIStorageHouse::AnswerBadge() {
    // The player is looking at the storage: nothing new is waiting there.
    if (UIController::instance)
        if (::UIMain* hud = UIController::instance->UIMain.Get())
            if (tb::GameObject* badge = hud->iconNotiStorage.Get()) badge->SetActive(false);
}

// ---- The sell panel --------------------------------------------------------------

void UIStorageHouse::ShowInfoSell(int idProduct) {
    const DataManager* data = dataManager.Get();
    const ItemProduct* product = data ? data->Product(idProduct) : nullptr;
    // An unknown id returns before anything is touched, so the panel does not open and the earlier
    // choice stands.
    if (!product) return;
    if (BaseUI* p = popupSell.Get()) p->ShowPopup(true);
    idProductChoose = idProduct;
    if (tb::Image* picture = icon.Get()) picture->sprite = product->icon;
    // The product must be chosen and the count set before UpdateInfoSell, which reads both
    // members.
    currentCount = StartCount(PlayerPrefSave::GetTotalProduct(idProduct));
    UpdateInfoSell();
}

void UIStorageHouse::UpdateInfoSell() {
    const int stock = PlayerPrefSave::GetTotalProduct(idProductChoose);
    // The upper limit is applied first and the lower one last, so the count never falls below 1:
    // with a stock of 10, 11 becomes 10 and 0 becomes 1. With a stock of 0 it is 1 as well, and
    // Sell's own comparison with the stock then stops the sale.
    currentCount = std::max(1, std::min(currentCount, stock));
    const DataManager* data = dataManager.Get();
    const ItemProduct* product = data ? data->Product(idProductChoose) : nullptr;
    const float price = product ? product->price : 0.0f;
    if (tb::Text* t = txtCount.Get()) t->text = std::to_string(currentCount);
    if (tb::Text* t = txtPrice.Get())
        t->text = Language(LanguageId::PricePrefix) + ": " +
                  CurrencyManager::Convert(SalePrice(price, currentCount));
    // With nothing left the bar is empty rather than a division by zero.
    if (tb::Image* fill = imgFill.Get())
        fill->fillAmount = stock > 0 ? float(currentCount) / float(stock) : 0.0f;
    // Shows the chosen count against the stock, such as 3/7, the same ratio as the bar.
    if (tb::Text* t = txtCountFill.Get())
        t->text = std::to_string(currentCount) + "/" + std::to_string(stock);
}

void UIStorageHouse::BtnChangeCount(bool isPlus) {
    // May step out of range for a moment, to 0 or to one above the stock; UpdateInfoSell corrects
    // it before it is shown.
    currentCount += isPlus ? 1 : -1;
    UpdateInfoSell();
}

void UIStorageHouse::BtnMax() {
    // Can be 0 when the stock has just run out, which UpdateInfoSell raises to 1.
    currentCount = PlayerPrefSave::GetTotalProduct(idProductChoose);
    UpdateInfoSell();
}

void UIStorageHouse::Sell() {
    // The panel closes whether or not the sale goes through. OnLayerHidden leaves the chosen
    // product and count alone, so they can still be read below.
    if (BaseUI* p = popupSell.Get()) p->HidePopup(true);
    const DataManager* data = dataManager.Get();
    const ItemProduct* product = data ? data->Product(idProductChoose) : nullptr;
    // The count was chosen against the stock of that moment; what is held
    // now may be less.
    const int count = std::min(currentCount, PlayerPrefSave::GetTotalProduct(idProductChoose));
    // Checked before anything changes, so goods are not taken without gold being paid. The rows
    // are refreshed here because the stock may have dropped unnoticed since they were last drawn.
    // If 6 were chosen and 4 remain, the sale goes on with 4.
    if (!product || count <= 0 || !UIController::instance) {
        RefreshRows();
        return;
    }
    // Worked out once, so the gold credited and the income text show the same amount.
    const double gold = SalePrice(product->price, count);
    UIController::instance->ChangeProduct(idProductChoose, -count);
    UIController::instance->ChangeGold(gold);
    if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(0, gold, false);
    RefreshRows();  // the product's row goes when its stock reached 0
    AnswerBadge();  // a sale is no news from the storage
    AnalyticManager::LogEventSellbyStorage();
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundSell);
}

// ---- Layout ----------------------------------------------------------------------

void UIStorageHouse::RegisterLayout(tb::UiLayoutLoader& loader) {
    // These names must match the ones resolved in the second callback below. Being static, the
    // arrays can be used in the callbacks without a capture.
    static const char* const kObjects[] = {"Item", "tfContent", "objEmpty"};
    static const char* const kPopups[] = {"popup", "popupSell"};
    static const char* const kImages[] = {"imgFill", "icon"};
    static const char* const kTexts[] = {"txtCount", "txtPrice", "txtCountFill"};
    static const char* const kButtons[] = {"btnClose", "btnMinus", "btnPlus",
                                           "btnMax",   "btnSell",  "btnCloseSell"};
    loader.Register<UIStorageHouse>(
        "UIStorageHouse",
        [](UIStorageHouse&, tb::UiFieldReader& r) {
            // The text is dropped: this callback reads the fields as paths, and the objects are
            // resolved in the second one.
            std::string ignored;
            for (const char* k : kObjects) r.Path(k, ignored);
            for (const char* k : kPopups) r.Path(k, ignored);
            for (const char* k : kImages) r.Path(k, ignored);
            for (const char* k : kTexts) r.Path(k, ignored);
            for (const char* k : kButtons) r.Path(k, ignored);
        },
        [](UIStorageHouse& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            // The second argument is a typed null that only tells which component to look for and
            // is never dereferenced. An absent field quietly gives null, while an object without
            // the component is logged as an error and gives null too.
            auto linked = [&](const char* k, auto* type) -> decltype(type) {
                tb::GameObject* o = object(k);
                auto* found = o ? o->GetComponent<std::remove_pointer_t<decltype(type)>>() : nullptr;
                if (o && !found)
                    tb::Log::Error("layout field '{}' names '{}', which lacks the part it needs", k,
                                   o->Path());
                return found;
            };
            c.Item = object("Item");
            c.tfContent = object("tfContent");
            c.objEmpty = object("objEmpty");
            c.popup = linked("popup", static_cast<BaseUI*>(nullptr));
            c.popupSell = linked("popupSell", static_cast<BaseUI*>(nullptr));
            c.imgFill = linked("imgFill", static_cast<tb::Image*>(nullptr));
            c.icon = linked("icon", static_cast<tb::Image*>(nullptr));
            c.txtCount = linked("txtCount", static_cast<tb::Text*>(nullptr));
            c.txtPrice = linked("txtPrice", static_cast<tb::Text*>(nullptr));
            c.txtCountFill = linked("txtCountFill", static_cast<tb::Text*>(nullptr));
            c.btnClose = linked("btnClose", static_cast<tb::Button*>(nullptr));
            c.btnMinus = linked("btnMinus", static_cast<tb::Button*>(nullptr));
            c.btnPlus = linked("btnPlus", static_cast<tb::Button*>(nullptr));
            c.btnMax = linked("btnMax", static_cast<tb::Button*>(nullptr));
            c.btnSell = linked("btnSell", static_cast<tb::Button*>(nullptr));
            c.btnCloseSell = linked("btnCloseSell", static_cast<tb::Button*>(nullptr));
        });
}
