/*
 * Sells missing units of one product on the spot. An OnBuyMoreProduct event stores the message,
 * prices it and opens the popup; the gem button or the video button then closes the popup and,
 * once paid or watched, hands the message to Deliver. Deliver raises the stock and runs the
 * message's callback. Listeners and click handlers live from OnEnable to OnDisable, and
 * messageBuyMore and gemNeed carry the offer between the steps.
 */
#include "commerce/UIBuyMoreProduct.h"

#include <algorithm>
#include <string>

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/AdController.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

// The division is whole, so 4 experience over a yield of 5 is 0 per unit and the price rises to
// the minimum of 1 gem. A yield of 0 takes the same path instead of dividing by zero. The 64-bit
// product keeps a large count from overflowing before the cap applies.
int32_t UIBuyMoreProduct::GemNeedFor(const ItemProduct& product, int32_t count) {
    const int64_t exp = int64_t(product.exp);
    const int64_t perUnit = product.Quantity != 0 ? exp / int64_t(product.Quantity) : 0;
    const int64_t price = std::min<int64_t>(perUnit * int64_t(count), kMaxGems);
    return price < 2 ? 1 : int32_t(price);
}

void UIBuyMoreProduct::Awake() { popup = gameObject().GetComponent<BaseUI>(); }

void UIBuyMoreProduct::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnBuyMoreProduct>(this, &UIBuyMoreProduct::OnBuyMoreProduct);
    if (tb::Button* b = btnGem.Get()) {
        // The button is remembered along with its handler id, so OnDisable removes the handler
        // from the button it was added to, even if btnGem has been pointed elsewhere since.
        boundGem_ = b;
        gemHandler_ = b->onClick.Add([this] { ButtonGem(); });
    }
    if (tb::Button* b = btnAds.Get()) {
        boundAds_ = b;
        adsHandler_ = b->onClick.Add([this] { ButtonAds(); });
    }
    if (tb::Button* b = btnClose.Get()) {
        boundClose_ = b;
        closeHandler_ = b->onClick.Add([this] { Hide(); });
    }
}

void UIBuyMoreProduct::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnBuyMoreProduct>(this, &UIBuyMoreProduct::OnBuyMoreProduct);
    if (tb::Button* b = boundGem_.Get()) b->onClick.Remove(gemHandler_);
    if (tb::Button* b = boundAds_.Get()) b->onClick.Remove(adsHandler_);
    if (tb::Button* b = boundClose_.Get()) b->onClick.Remove(closeHandler_);
    boundGem_.Reset();
    boundAds_.Reset();
    boundClose_.Reset();
}

void UIBuyMoreProduct::OnBuyMoreProduct(const MessageBuyMoreProduct& m) {
    const ItemProduct* product = DataManager::instance ? DataManager::instance->Product(m.idProduct) : nullptr;
    if (!product) {
        tb::Log::Warn("UIBuyMoreProduct: no product {} in the catalogue, nothing offered", m.idProduct);
        return;
    }
    // An offer of no units is dropped before anything is stored, so the previous offer stays as it
    // was.
    if (m.count <= 0) return;
    messageBuyMore = m;
    // The price is kept as well as shown, because ButtonGem charges gemNeed and does not work it
    // out again.
    gemNeed = GemNeedFor(*product, m.count);
    if (tb::Text* t = txtCountGem.Get()) t->text = std::to_string(gemNeed);
    if (tb::Text* t = txtCountProduct.Get()) t->text = "+" + std::to_string(m.count);
    if (tb::Image* i = icon.Get()) {
        i->sprite = product->icon;
        i->SetNativeSize();
    }
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
}

void UIBuyMoreProduct::ButtonGem() {
    // Charged the price the popup shows, and only when the balance covers
    // it; a shortfall shows the gem notice and changes nothing.
    const MessageBuyMoreProduct m = messageBuyMore;
    // m is a copy, so a newer offer stored while Deliver runs the callback cannot change what this
    // purchase hands over. Without a UIController nothing is charged and nothing is delivered.
    const bool paid = UIController::instance && UIController::instance->TrySpendGem(double(gemNeed));
    Hide();
    if (paid) Deliver(m);
}

void UIBuyMoreProduct::ButtonAds() {
    // The popup closes before the ad service is even looked up, so it is gone whether or not a
    // video can be shown.
    Hide();
    AdController* ads = AdController::Instance();
    if (!ads) {
        tb::Log::Warn("UIBuyMoreProduct: no ad service, no video to watch");
        return;
    }
    // The answer may come after the farm was left: the popup is asked again then.
    tb::Handle<UIBuyMoreProduct> self(this);
    ads->ShowRewardAd([self](bool isEnded) {
        if (UIBuyMoreProduct* offer = self.Get()) offer->OnAdEnded(isEnded);
    });
}

void UIBuyMoreProduct::OnAdEnded(bool isEnded) {
    // A video broken off gives a notice and no units; the popup stays closed.
    if (!isEnded) {
        if (NotiManager::instance && LanguageManager::instance)
            NotiManager::instance->ShowNoti(LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
        return;
    }
    Deliver(messageBuyMore);
}

void UIBuyMoreProduct::Deliver(const MessageBuyMoreProduct& m) {
    // The stock goes up before the callback runs, so a retry that reads the stock finds the new
    // units there.
    PlayerPrefSave::ChangeTotalProduct(m.idProduct, m.count);
    if (m.actionBuyComplete) m.actionBuyComplete();
}

void UIBuyMoreProduct::Hide() {
    if (BaseUI* p = popup.Get())
        if (p->IsShown()) p->HidePopup(true);
}

void UIBuyMoreProduct::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(icon);
    map.Remap(txtCountProduct);
    map.Remap(txtCountGem);
    map.Remap(btnGem);
    map.Remap(btnAds);
    map.Remap(btnClose);
    // The bound handles are dropped rather than remapped: the copied handler ids belong to the
    // source's buttons, and a clone that kept both would remove the source's handlers when
    // disabled.
    boundGem_.Reset();
    boundAds_.Reset();
    boundClose_.Reset();
}

void UIBuyMoreProduct::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"icon", "txtCountProduct", "txtCountGem", "btnGem", "btnAds", "btnClose"};
    // The first callback just reads the path fields into a throwaway string; the second looks up
    // the objects they name and links their components.
    loader.Register<UIBuyMoreProduct>(
        "UIBuyMoreProduct",
        [](UIBuyMoreProduct&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UIBuyMoreProduct& c, tb::UiFieldReader& r) {
            // A field left out of the layout gives null here, and the handle it would fill keeps
            // its value.
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            if (tb::GameObject* o = object("icon")) c.icon = o->GetComponent<tb::Image>();
            if (tb::GameObject* o = object("txtCountProduct")) c.txtCountProduct = o->GetComponent<tb::Text>();
            if (tb::GameObject* o = object("txtCountGem")) c.txtCountGem = o->GetComponent<tb::Text>();
            if (tb::GameObject* o = object("btnGem")) c.btnGem = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("btnAds")) c.btnAds = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
        });
}
