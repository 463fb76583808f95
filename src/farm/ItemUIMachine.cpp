/*
 * Binds a reusable popup row to one production line and redraws it from that line's live state.
 * SetInfo must come first: it drops the previous binding, picks the locked or open view, hooks up
 * the buttons and starts the timed refresh. The button handlers pass the action to the machine and
 * then call UpdateInfo, which reads the result back instead of assuming success. The row keeps no
 * copy of the line, only its index and a handle to the machine.
 */
#include "farm/ItemUIMachine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "farm/MachineController.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/StockMark.h"
#include "ui/UIController.h"

namespace {

void Click() {
    if (AudioManager::instance) AudioManager::instance->PlaySound(ItemUIMachine::kSoundClick);
}

void Show(const tb::Handle<tb::Button>& b, bool shown) {
    if (tb::Button* button = b.Get()) button->gameObject().SetActive(shown);
}

// Children are found by position, so the order in the layout matters. A missing child or one of
// another type gives null, and callers then leave that part alone.
tb::Text* ChildText(tb::GameObject& g, int index) {
    tb::GameObject* child = index < g.childCount() ? g.GetChild(index) : nullptr;
    return child ? child->GetComponent<tb::Text>() : nullptr;
}

tb::Image* ChildImage(tb::GameObject& g, int index) {
    tb::GameObject* child = index < g.childCount() ? g.GetChild(index) : nullptr;
    return child ? child->GetComponent<tb::Image>() : nullptr;
}

std::string Language(int id) {
    return LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(id) : std::string();
}

}  // namespace

// Rounds up to the next started 20 s: 45 s gives 2.25 and costs 3. A finished run still costs 1,
// and the price stops at 1000 from 19,980 s on. The clamp works on the double, so a huge time
// cannot overflow the int.
int ItemUIMachine::GemReduceFor(float seconds) {
    const double gems = std::ceil(double(seconds) / 20.0);
    return int(std::clamp(gems, 1.0, 1000.0));
}

// The bar runs down as time passes: 30 s left of 120 gives 0.25. In the early missions 1 s left
// gives 0.5 whatever the product's own time is. A length of zero or less returns 0 and avoids the
// division.
float ItemUIMachine::FillFor(float timeCD, float timeProduce, int idMissionCurrent) {
    const float length = idMissionCurrent < kFillTutorialMission ? kFillTutorialSeconds : timeProduce;
    if (length <= 0.0f) return 0.0f;
    return std::clamp(timeCD / length, 0.0f, 1.0f);
}

ListProduce* ItemUIMachine::item() const {
    MachineController* m = machine.Get();
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (!m || idNumber < 0 || size_t(idNumber) >= m->listProduce.size()) return nullptr;
    // Points into the machine's vector, so callers fetch it afresh and do not keep it; a change to
    // the vector's size could leave an old pointer dangling.
    return &m->listProduce[size_t(idNumber)];
}

void ItemUIMachine::HideButtons() {
    for (const auto* b : {&btnProduce, &btnInProduce, &btnWait, &btnHarvest, &btnUseGem}) Show(*b, false);
    if (tb::Image* i = iconComplete.Get()) i->gameObject().SetActive(false);
}

// Removes the handlers from the very buttons they were added to, which the bound handles remember.
// Without this a row that is set up twice would run its action twice per click. The stale ids do
// no harm, because they are used only while the matching handle resolves.
void ItemUIMachine::ClearHandlers() {
    if (tb::Button* b = boundProduce_.Get()) b->onClick.Remove(produceHandler_);
    if (tb::Button* b = boundHarvest_.Get()) b->onClick.Remove(harvestHandler_);
    if (tb::Button* b = boundGem_.Get()) b->onClick.Remove(gemHandler_);
    boundProduce_.Reset();
    boundHarvest_.Reset();
    boundGem_.Reset();
}

void ItemUIMachine::SetInfo(int number, MachineController& shown) {
    idNumber = number;
    machine = &shown;
    // Everything from the previous line is torn down before the first early return, so a row that
    // gets no valid line is left with no buttons, handlers or refresh.
    for (auto& m : listItemMaterial)
        if (tb::GameObject* g = m.Get()) g->SetActive(false);
    HideButtons();
    ClearHandlers();
    refresh_.Dispose();
    useGem = false;

    const ListProduce* line = item();
    const DataManager* data = DataManager::instance;
    const ItemProduct* product = line && data ? data->Product(line->idProduct) : nullptr;
    if (!line || !product) return;
    // The buttons were hidden just above, so taking over the current status keeps the first
    // UpdateInfo from hiding them again.
    tempStatus = line->status;

    // A locked row returns before any handler or refresh is set up, so a level gained while it is
    // on screen shows only after the next SetInfo. Reaching the unlock level exactly opens the
    // line.
    if (PlayerPrefSave::LevelCurrent() < product->levelUnlock) {
        if (tb::GameObject* g = objLock.Get()) g->SetActive(true);
        if (tb::GameObject* g = objUnlock.Get()) g->SetActive(false);
        if (tb::Image* i = iconProductLock.Get()) i->sprite = product->icon;
        if (tb::Text* t = txtInfoUnlock.Get())
            t->text = Language(LanguageId::LevelPrefix) + " " + std::to_string(product->levelUnlock);
        return;
    }
    if (tb::GameObject* g = objLock.Get()) g->SetActive(false);
    if (tb::GameObject* g = objUnlock.Get()) g->SetActive(true);
    if (tb::Button* b = btnProduce.Get()) {
        boundProduce_ = b;
        produceHandler_ = b->onClick.Add([this] { Produce(); });
    }
    if (tb::Button* b = btnHarvest.Get()) {
        boundHarvest_ = b;
        harvestHandler_ = b->onClick.Add([this] { Collect(); });
    }
    if (tb::Button* b = btnUseGem.Get()) {
        boundGem_ = b;
        gemHandler_ = b->onClick.Add([this] { UseGem(); });
    }
    // Draws the row now, as the interval alone would leave the old content up until its first
    // tick.
    UpdateInfo();
    // The subscription is kept so that StopRefresh or the next SetInfo can end it.
    refresh_ = engine().scheduler().Interval(*this, tb::Until::Inactive, kRefreshSeconds, [this] { UpdateInfo(); });
}

void ItemUIMachine::Produce() {
    Click();
    // Whether the run starts is up to the machine; the row just shows the status that the line has
    // afterwards.
    if (MachineController* m = machine.Get()) m->GetMaterialAndProduce(idNumber);
    UpdateInfo();
}

void ItemUIMachine::Collect() {
    // During this one mission collecting also closes the popup, and does so before the harvest.
    if (PlayerPrefSave::IdMissionCurrent() == MachineController::kCollectMission)
        if (BaseUI* p = popupMachine.Get()) p->HidePopup(true);
    Click();
    if (MachineController* m = machine.Get()) m->Harvest(idNumber);
    UpdateInfo();
}

void ItemUIMachine::UseGem() {
    Click();
    // Blocks a second payment for the same run. UpdateInfo lifts the block once it sees the line
    // in a status other than production.
    if (useGem) return;
    // Pays in full or shows the shortfall notice and changes nothing.
    if (UIController::instance && UIController::instance->TrySpendGem(double(gemReduce)))
        if (MachineController* m = machine.Get()) m->UseGem();
    useGem = true;
    UpdateInfo();
}

// Can be called at any time, since it only redraws. If the machine, line or product cannot be
// found, the row keeps its last content.
void ItemUIMachine::UpdateInfo() {
    const ListProduce* line = item();
    const DataManager* data = DataManager::instance;
    const ItemProduct* product = line && data ? data->Product(line->idProduct) : nullptr;
    if (!line || !product) return;
    if (tb::Image* i = iconProduct.Get()) i->sprite = product->icon;
    if (tb::Text* t = txtProduct.Get()) t->text = Language(product->idLanguage);

    // Stops at the shorter of the two lists. Entries beyond the line's materials stay hidden, as
    // SetInfo left them.
    for (size_t i = 0; i < line->itemMaterials.size() && i < listItemMaterial.size(); ++i) {
        tb::GameObject* entry = listItemMaterial[i].Get();
        if (!entry) continue;
        entry->SetActive(true);
        const ItemMaterial& m = line->itemMaterials[i];
        const ItemProduct* material = data->Product(m.id);
        if (tb::Image* icon = ChildImage(*entry, 0)) {
            icon->sprite = material ? material->icon : std::string();
            StockMark::Apply(icon->gameObject(), PlayerPrefSave::GetTotalProduct(m.id) >= m.totalNeed);
        }
        if (tb::Text* count = ChildText(*entry, 1)) {
            const int stock = PlayerPrefSave::GetTotalProduct(m.id);
            count->text = std::to_string(stock) + "/" + std::to_string(m.totalNeed);
            // Mirrors the test given to the stock mark above: a stock equal to the need is enough,
            // so 3/3 gets the good colour and 2/3 the other. The two tests must change together.
            count->color = stock < m.totalNeed ? colorNotEnough : colorEnough;
        }
    }

    // Hides the buttons only when the status has changed, so they do not flick off and on at every
    // refresh. The switch then shows those of the new status.
    if (line->status != tempStatus) HideButtons();
    switch (line->status) {
        case StatusMachine::none:
            Show(btnProduce, true);
            useGem = false;
            break;
        case StatusMachine::wait:
            Show(btnWait, true);
            useGem = false;
            break;
        case StatusMachine::inProduce: {
            // Worked out at each refresh, so the price falls as the run goes on: 41 s left costs 3
            // and 40 s costs 2. UseGem charges this stored value, which is the price the player
            // sees.
            gemReduce = GemReduceFor(line->timeCD);
            Show(btnInProduce, true);
            Show(btnUseGem, !useGem);
            if (tb::Button* b = btnInProduce.Get()) {
                if (tb::Image* fill = ChildImage(b->gameObject(), 0))
                    fill->fillAmount = FillFor(line->timeCD, product->timeProduce, PlayerPrefSave::IdMissionCurrent());
                // Cuts off the fraction, so 9.9 s reads as 9.
                if (tb::Text* t = ChildText(b->gameObject(), 1)) t->text = CurrencyManager::ConvertTime(int(line->timeCD));
            }
            if (tb::Button* b = btnUseGem.Get())
                if (tb::Text* price = ChildText(b->gameObject(), 0)) price->text = std::to_string(gemReduce);
            break;
        }
        case StatusMachine::harvest:
            useGem = false;
            Show(btnHarvest, true);
            if (tb::Image* i = iconComplete.Get()) i->gameObject().SetActive(true);
            break;
    }
    // Stored last, because the comparison above needs the status of the previous refresh.
    tempStatus = line->status;
}

// The row's parts are mapped to the clone's own copies, while the machine and the bound buttons
// are cleared because that binding belongs to the source row. With no machine item() returns null,
// so a clone stays blank until its own SetInfo.
void ItemUIMachine::OnCloned(const tb::CloneMap& map) {
    map.Remap(objLock);
    map.Remap(objUnlock);
    map.Remap(iconProduct);
    map.Remap(iconProductLock);
    map.Remap(iconComplete);
    map.Remap(txtProduct);
    map.Remap(txtInfoUnlock);
    for (auto& h : listItemMaterial) map.Remap(h);
    for (auto* b : {&btnProduce, &btnInProduce, &btnWait, &btnHarvest, &btnUseGem}) map.Remap(*b);
    map.Remap(popupMachine);
    machine.Reset();
    boundProduce_.Reset();
    boundHarvest_.Reset();
    boundGem_.Reset();
}

void ItemUIMachine::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"objLock",   "objUnlock",  "iconProduct",  "iconProductLock",
                                         "iconComplete", "txtProduct", "txtInfoUnlock", "materials",
                                         "btnProduce", "btnInProduce", "btnWait",    "btnHarvest",
                                         "btnUseGem"};
    // Loading takes two callbacks. The first reads the colours and goes through the path keys,
    // throwing the path text away; the second turns the same keys into objects and components. A
    // new part therefore needs an entry in kPaths as well as an assignment below.
    loader.Register<ItemUIMachine>(
        "ItemUIMachine",
        [](ItemUIMachine& c, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
            r.Color("colorEnough", c.colorEnough);
            r.Color("colorNotEnough", c.colorNotEnough);
        },
        [](ItemUIMachine& c, tb::UiFieldReader& r) {
            // An absent key becomes a null handle, which the rest of the class skips, so a layout
            // may leave parts out.
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            auto image = [&](const char* k) {
                tb::GameObject* o = object(k);
                return o ? o->GetComponent<tb::Image>() : nullptr;
            };
            auto text = [&](const char* k) {
                tb::GameObject* o = object(k);
                return o ? o->GetComponent<tb::Text>() : nullptr;
            };
            auto button = [&](const char* k) {
                tb::GameObject* o = object(k);
                return o ? o->GetComponent<tb::Button>() : nullptr;
            };
            // popupMachine has no key here; while it is unset, Collect harvests without closing
            // the popup.
            c.objLock = object("objLock");
            c.objUnlock = object("objUnlock");
            c.iconProduct = image("iconProduct");
            c.iconProductLock = image("iconProductLock");
            c.iconComplete = image("iconComplete");
            c.txtProduct = text("txtProduct");
            c.txtInfoUnlock = text("txtInfoUnlock");
            // Child i of the list shows material i of the line, so the number of children limits
            // how many materials a row can show.
            if (tb::GameObject* list = object("materials"))
                for (const auto& child : list->children()) c.listItemMaterial.emplace_back(child.get());
            c.btnProduce = button("btnProduce");
            c.btnInProduce = button("btnInProduce");
            c.btnWait = button("btnWait");
            c.btnHarvest = button("btnHarvest");
            c.btnUseGem = button("btnUseGem");
        });
}
