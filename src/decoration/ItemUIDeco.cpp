/*
 * Fills a shop card from one decoration record and the save, then turns button presses into
 * purchases, video progress or a selection. Init sets the slot, number and record that the other
 * methods work on, so it has to come before any press. Both ways of buying end in Unlocked, which
 * saves ownership, redraws the card and goes on to SelectItem. That saves the slot's current
 * number and posts OnChangeDeco, the event by which the slot's listening cards update their marks.
 */
#include "decoration/ItemUIDeco.h"

#include <fmt/format.h>

#include "core/CurrencyManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/AdController.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using Meadowgate::DecoHouse::TypeUnlockDecoRoom;
using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

void Show(const tb::Handle<tb::GameObject>& h, bool on) {
    if (tb::GameObject* o = h.Get())
        if (o->activeSelf() != on) o->SetActive(on);
}

void SetText(const tb::Handle<tb::Text>& h, const std::string& text) {
    if (tb::Text* t = h.Get()) t->text = text;
}

std::string Language(int id) {
    return LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(id) : std::string();
}

void PlaySound(int id) {
    if (AudioManager::instance) AudioManager::instance->PlaySound(id);
}

void Notice(int id) {
    if (NotiManager::instance) NotiManager::instance->ShowNoti(Language(id));
}

}  // namespace

std::string ItemUIDeco::UnlockText(int level) {
    return fmt::format("{} {}", Language(LanguageId::UnlockAtLevel), level);
}

// Seven significant digits hide the noise of widening a float: 0.02f becomes 0.01999999955 as a
// double, yet prints as "+0.02".
std::string ItemUIDeco::IncomeText(float idleGem) { return fmt::format("+{:.7g}", double(idleGem)); }

std::string ItemUIDeco::AdsText(int watched, float price) {
    return fmt::format("{}/{:.7g}", watched, double(price));
}

void ItemUIDeco::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeDeco>(this, &ItemUIDeco::OnChangeDeco);
    // Keeps the button together with the id that Add returned, because OnDisable needs both to
    // take the handler off again. An unset object, or one without a Button, is skipped.
    auto bind = [](Bound& bound, const tb::Handle<tb::GameObject>& object, std::function<void()> f) {
        tb::GameObject* o = object.Get();
        tb::Button* b = o ? o->GetComponent<tb::Button>() : nullptr;
        if (!b) return;
        bound.button = b;
        bound.id = b->onClick.Add(std::move(f));
    };
    bind(boundBuy_, btnBuy, [this] { btnBuyItem(); });
    bind(boundAds_, btnBuybyAds, [this] { btnBuyItem(); });
    bind(boundSelect_, btnSelect, [this] { SelectItem(); });
}

// Mirrors OnEnable, so a card that is switched off and on again while the grid is refilled does
// not gather a second handler on each button.
void ItemUIDeco::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeDeco>(this, &ItemUIDeco::OnChangeDeco);
    for (Bound* b : {&boundBuy_, &boundAds_, &boundSelect_}) {
        if (tb::Button* button = b->button.Get()) button->onClick.Remove(b->id);
        b->button.Reset();
    }
}

// Runs again when the grid reuses the card and after a purchase. It therefore sets the buttons
// that must disappear as well as those that must show: a card that last showed an owned decoration
// may now show one for sale.
void ItemUIDeco::Init(int _id, int _number, const Meadowgate::DecoHouse::ItemDeco& _item) {
    idDeco = _id;
    number = _number;
    // Unlocked passes the card's own itemDeco, so this can be a self-assignment and the record's
    // type has to tolerate that.
    itemDeco = _item;
    if (tb::Image* image = icon.Get()) image->sprite = itemDeco.icon;
    SetText(txtName, itemDeco.idLanguage > 0 ? Language(itemDeco.idLanguage) : itemDeco.name);
    // The price field has two meanings: a number of videos for Ads and an amount of gems for Gem.
    // An Ads price of 3 with one video watched reads "1/3".
    if (itemDeco.typeUnlock == TypeUnlockDecoRoom::Ads)
        SetText(txtAds, AdsText(PlayerPrefSave::GetAdsDeco(idDeco, number), itemDeco.price));
    else if (itemDeco.typeUnlock == TypeUnlockDecoRoom::Gem)
        SetText(txtPrice, CurrencyManager::Convert(itemDeco.price));
    SetText(txtUnlock, UnlockText(itemDeco.levelUnlock));
    SetText(txtIncome, IncomeText(itemDeco.idleGem));

    // Reaching the level is enough: with levelUnlock 3 the card is locked at level 2 and open at
    // level 3.
    const bool locked = PlayerPrefSave::LevelCurrent() < itemDeco.levelUnlock;
    Show(objLock, locked);
    Show(objUnlock, !locked);

    if (PlayerPrefSave::CheckOwnDeco(idDeco, number)) {
        Show(btnBuy, false);
        Show(btnBuybyAds, false);
        ShowUseMark(PlayerPrefSave::GetDecoCurrent(idDeco));
    } else {
        Show(btnBuybyAds, itemDeco.typeUnlock == TypeUnlockDecoRoom::Ads);
        Show(btnBuy, itemDeco.typeUnlock == TypeUnlockDecoRoom::Gem);
        Show(btnSelect, false);
        Show(btnUsing, false);
    }
    if (tb::Text* t = txtIncome.Get())
        if (tb::GameObject* badge = t->gameObject().parent()) badge->SetActive(true);
    gameObject().transform().SetLocalScale(glm::vec3(1.0f));
}

// Shows one of the two marks and hides the other. Callers check ownership first, as an unowned
// decoration must show neither.
void ItemUIDeco::ShowUseMark(int current) {
    Show(btnUsing, current == number);
    Show(btnSelect, current != number);
}

// Serves both purchase buttons: the record's typeUnlock decides how to pay, not the button
// pressed.
void ItemUIDeco::btnBuyItem() {
    if (PlayerPrefSave::CheckOwnDeco(idDeco, number)) return;  // a second press of a stale button
    if (itemDeco.typeUnlock == TypeUnlockDecoRoom::Gem) {
        UIController* registry = UIController::instance;
        if (!registry) {
            tb::Log::Warn("ItemUIDeco: no registry to pay with");
            return;
        }
        if (!registry->TrySpendGem(itemDeco.price)) {  // "Not enough gems!" is shown
            PlaySound(kSoundClick);
            return;
        }
        // Reached only once the gems are spent, so a refused payment neither logs nor unlocks
        // anything.
        AnalyticManager::LogEventUnlock_Decor(idDeco, number);
        Unlocked();
    } else if (itemDeco.typeUnlock == TypeUnlockDecoRoom::Ads) {
        AdController* ads = AdController::Instance();
        if (!ads) {
            tb::Log::Warn("ItemUIDeco: no ad service, no video to watch");
            return;
        }
        // The answer may come once the card shows another decoration or is gone.
        tb::Handle<ItemUIDeco> self(this);
        // These copies record what the video was started for. Init may give the card another
        // decoration before the answer comes, and the comparison in the callback keeps the video
        // from counting towards that one.
        const int id = idDeco, n = number;
        ads->ShowRewardAd([self, id, n](bool isEnded) {
            ItemUIDeco* card = self.Get();
            if (card && card->idDeco == id && card->number == n) {
                card->OnAdEnded(isEnded);
            } else if (isEnded) {
                tb::Log::Info("ItemUIDeco: a video for decoration {} of slot {} ended after its card went", n, id);
            }
        });
    }
}

void ItemUIDeco::OnAdEnded(bool isEnded) {
    if (!isEnded) {
        Notice(LanguageId::VideoNotCompleted);
        PlaySound(kSoundClick);
        return;
    }
    // A video that ends when the decoration is already owned must not add to the count or unlock
    // it again.
    if (PlayerPrefSave::CheckOwnDeco(idDeco, number)) return;
    PlayerPrefSave::SaveAdsDeco(idDeco, number);
    const int watched = PlayerPrefSave::GetAdsDeco(idDeco, number);
    SetText(txtAds, AdsText(watched, itemDeco.price));
    // With a price of 3, the second video gives 2 >= 3 and only updates the text; the third gives
    // 3 >= 3 and unlocks.
    if (float(watched) >= itemDeco.price) Unlocked();
}

// Owned now: it starts earning, becomes the slot's current one and the card
// turns to the in-use mark.
void ItemUIDeco::Unlocked() {
    // Ownership is saved first because the calls below depend on it: Init reads it to choose the
    // buttons, and SelectItem returns at once for a decoration that is not owned.
    PlayerPrefSave::UnlockDeco(idDeco, number);
    PlayerPrefSave::SetTimeIdleDeco(idDeco, number);
    Init(idDeco, number, itemDeco);
    SelectItem();
    PlaySound(kSoundBought);
}

void ItemUIDeco::SelectItem() {
    if (!PlayerPrefSave::CheckOwnDeco(idDeco, number)) return;  // a slot only ever shows an owned one
    // Save before posting: the listeners in this class and in ItemDecoOnRoom read the current
    // number back from the save.
    PlayerPrefSave::SetDecoCurrent(idDeco, number);
    EventDispatcher::Instance().PostEvent<EventID::OnChangeDeco>(int32_t(idDeco));
    PlaySound(kSoundClick);
}

// Cards of the same slot that are not owned keep their purchase button, so they ignore the change.
void ItemUIDeco::OnChangeDeco(int slot) {
    if (slot != idDeco || !PlayerPrefSave::CheckOwnDeco(idDeco, number)) return;
    ShowUseMark(PlayerPrefSave::GetDecoCurrent(slot));
}

// Points the copy's handles at its own children; without this, filling a copied card would write
// to the template's texts and buttons.
void ItemUIDeco::OnCloned(const tb::CloneMap& map) {
    for (auto* h : {&objLock, &objUnlock, &btnBuy, &btnBuybyAds, &btnSelect, &btnUsing}) map.Remap(*h);
    map.Remap(icon);
    for (auto* h : {&txtName, &txtPrice, &txtUnlock, &txtAds, &txtIncome}) map.Remap(*h);
    // The bindings belong to the template's buttons, so the copy forgets them without removing
    // anything and makes its own in OnEnable.
    boundBuy_ = boundAds_ = boundSelect_ = Bound{};
}

void ItemUIDeco::RegisterLayout(tb::UiLayoutLoader& loader) {
    // The order matters: the second callback pairs these names by index with its arrays of
    // handles, so kObjects[2], "btnBuy", fills objects[2], &c.btnBuy. Add or move an entry in both
    // places.
    static const char* const kObjects[] = {"objLock", "objUnlock", "btnBuy", "btnBuybyAds", "btnSelect", "btnUsing"};
    static const char* const kTexts[] = {"txtName", "txtPrice", "txtUnlock", "txtAds", "txtIncome"};
    loader.Register<ItemUIDeco>(
        "ItemUIDeco",
        [](ItemUIDeco&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kObjects) r.Path(k, ignored);
            for (const char* k : kTexts) r.Path(k, ignored);
            r.Path("icon", ignored);
        },
        [](ItemUIDeco& c, tb::UiFieldReader& r) {
            // A key the layout leaves out gives null, and the helpers that use the handles skip
            // null ones.
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            tb::Handle<tb::GameObject>* objects[] = {&c.objLock, &c.objUnlock, &c.btnBuy,
                                                     &c.btnBuybyAds, &c.btnSelect, &c.btnUsing};
            for (size_t i = 0; i < std::size(kObjects); ++i) *objects[i] = object(kObjects[i]);
            tb::Handle<tb::Text>* texts[] = {&c.txtName, &c.txtPrice, &c.txtUnlock, &c.txtAds, &c.txtIncome};
            for (size_t i = 0; i < std::size(kTexts); ++i)
                if (tb::GameObject* o = object(kTexts[i])) *texts[i] = o->GetComponent<tb::Text>();
            if (tb::GameObject* o = object("icon")) c.icon = o->GetComponent<tb::Image>();
        });
}
