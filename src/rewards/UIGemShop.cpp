#include "rewards/UIGemShop.h"

#include <algorithm>

#include "core/data/Language.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/AnalyticManager.h"
#include "rewards/IAPManager.h"
#include "rewards/RewardPulse.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

const std::array<UIGemShop::Pack, 4> UIGemShop::kPacks = {{
    {IAPManager::Product50gem, "$1.99", 300.0, 2, 10},
    {IAPManager::Product120gem, "$3.99", 640.0, 2, 20},
    {IAPManager::Product350gem, "$6.99", 1260.0, 2, 30},
    {IAPManager::Product800gem, "$9.99", 2000.0, 3, 35},
}};

namespace {

void PlaySound(int id) {
    if (AudioManager::instance) AudioManager::instance->PlaySound(id);
}

void Notice(int entry) {
    if (NotiManager::instance && LanguageManager::instance)
        NotiManager::instance->ShowNoti(LanguageManager::instance->GetValueLanguage(entry));
}

}  // namespace

void UIGemShop::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
    if (BaseUI* p = popup.Get()) {
        tb::UiEvent show, hide;
        show.Add([this] { OnOpenPopup(); });
        hide.Add([this] { OnClosePopup(); });
        p->eventShow.push_back(std::move(show));
        p->eventHide.push_back(std::move(hide));
    }
    if (tb::GameObject* wait = panelWait.Get()) wait->SetActive(false);
}

void UIGemShop::OnEnable() {
    auto bind = [this](const tb::Handle<tb::Button>& handle, std::function<void()> action) {
        if (tb::Button* b = handle.Get()) bound_.emplace_back(handle, b->onClick.Add(std::move(action)));
    };
    for (int i = 0; i < int(btnBuy.size()); ++i) bind(btnBuy[size_t(i)], [this, i] { BtnBuyIap(i); });
    bind(btnClose, [this] {
        if (BaseUI* p = popup.Get()) p->HidePopup(true);
    });
    bind(btnTab, [this] { SwitchPage(popup, otherPage); });
}

void UIGemShop::OnDisable() {
    for (auto& [handle, handler] : bound_)
        if (tb::Button* b = handle.Get()) b->onClick.Remove(handler);
    bound_.clear();
    disposable.Dispose();
}

bool UIGemShop::Waiting() const {
    const tb::GameObject* wait = panelWait.Get();
    return wait && wait->activeSelf();
}

void UIGemShop::OnOpenPopup() {
    for (size_t i = 0; i < kPacks.size(); ++i)
        if (tb::Text* t = txtPrice[i].Get())
            t->text = IAPManager::instance ? IAPManager::instance->GetPrice(kPacks[i].product, kPacks[i].defaultPrice)
                                           : std::string();
    disposable.Dispose();
    if (!tfAnim.empty())
        disposable = engine().scheduler().Interval(*this, tb::Until::Inactive, kRewardPulseSeconds, [this] {
            if (tfAnim.empty()) return;
            id = std::clamp(id, 0, int(tfAnim.size()) - 1);
            PulseOnce(tfAnim[size_t(id)], [self = tb::Handle<UIGemShop>(this)] {
                if (UIGemShop* s = self.Get()) s->id = (s->id + 1) % int(s->tfAnim.size());
            });
        });
    AnalyticManager::LogEventOpen_shop();
}

void UIGemShop::OnClosePopup() { disposable.Dispose(); }

void UIGemShop::BtnBuyIap(int pack) {
    if (pack < 0 || pack >= int(kPacks.size())) {
        tb::Log::Warn("UIGemShop: there is no gem pack {}", pack);
        return;
    }
    if (Waiting()) return;  // one purchase at a time
    if (tb::GameObject* wait = panelWait.Get()) wait->SetActive(true);
    PlaySound(kSoundClick);
    IAPManager* store = IAPManager::instance;
    if (!store || !store->IsInitialized()) {
        OnBuyFail(true);
        return;
    }
    tb::Handle<UIGemShop> self(this);
    store->BuyProduct(
        kPacks[size_t(pack)].product,
        [self, pack] {
            if (UIGemShop* shop = self.Get()) shop->OnBuyComplete(pack);
        },
        [self] {
            if (UIGemShop* shop = self.Get()) shop->OnBuyFail(false);
        });
}

void UIGemShop::OnBuyComplete(int pack) {
    if (tb::GameObject* wait = panelWait.Get()) wait->SetActive(false);
    const Pack& p = kPacks[size_t(pack)];
    if (UIController::instance) UIController::instance->ChangeGem(p.gems);
    if (EffectManager::instance) EffectManager::instance->SpawnIncomeUI(p.particleType, p.particles);
    PlaySound(kSoundGems);
}

void UIGemShop::OnBuyFail(bool storeMissing) {
    Notice(storeMissing ? LanguageId::StoreUnavailable : LanguageId::PurchaseFailed);
    if (tb::GameObject* wait = panelWait.Get()) wait->SetActive(false);
}

void UIGemShop::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(panelWait);
    for (auto& t : txtPrice) map.Remap(t);
    for (auto& b : btnBuy) map.Remap(b);
    map.Remap(btnClose);
    map.Remap(btnTab);
    map.Remap(otherPage);
    for (auto& o : tfAnim) map.Remap(o);
    bound_.clear();
}

void UIGemShop::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"panelWait", "txtPrice50", "txtPrice120", "txtPrice350", "txtPrice800",
                                         "btnBuy0",   "btnBuy1",    "btnBuy2",     "btnBuy3",     "btnClose",
                                         "btnTab",    "tfAnim0",    "tfAnim1",     "tfAnim2",     "tfAnim3"};
    loader.Register<UIGemShop>(
        "UIGemShop",
        [](UIGemShop&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UIGemShop& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            c.panelWait = object("panelWait");
            const char* prices[] = {"txtPrice50", "txtPrice120", "txtPrice350", "txtPrice800"};
            const char* buys[] = {"btnBuy0", "btnBuy1", "btnBuy2", "btnBuy3"};
            for (size_t i = 0; i < 4; ++i) {
                if (tb::GameObject* o = object(prices[i])) c.txtPrice[i] = o->GetComponent<tb::Text>();
                if (tb::GameObject* o = object(buys[i])) c.btnBuy[i] = o->GetComponent<tb::Button>();
            }
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("btnTab")) c.btnTab = o->GetComponent<tb::Button>();
            for (const char* k : {"tfAnim0", "tfAnim1", "tfAnim2", "tfAnim3"})
                if (tb::GameObject* o = object(k)) c.tfAnim.emplace_back(o);
        });
}
