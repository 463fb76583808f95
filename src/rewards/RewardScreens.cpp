/*
 * Connects the reward screens to the game in two steps that share one loader: the component types
 * are registered first, then the screens built from them are loaded and linked to each other and
 * to the display's buttons. Links between screens are set here because each page comes from its
 * own layout.
 */
#include "rewards/RewardScreens.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiLayoutLoader.h"
#include "rewards/BtnWheel.h"
#include "rewards/FortuneWheelManager.h"
#include "rewards/FortuneWheelSector.h"
#include "rewards/IAPManager.h"
#include "rewards/UIFreeGemShop.h"
#include "rewards/UIGemShop.h"
#include "rewards/UIRewardGem.h"
#include "ui/BaseUI.h"
#include "ui/UiLayouts.h"

void RegisterRewardUiComponents(tb::UiLayoutLoader& loader) {
    FortuneWheelSector::RegisterLayout(loader);
    FortuneWheelManager::RegisterLayout(loader);
    BtnWheel::RegisterLayout(loader);
    UIRewardGem::RegisterLayout(loader);
    UIFreeGemShop::RegisterLayout(loader);
    UIGemShop::RegisterLayout(loader);
}

void BuildRewardScreens(const tb::UiLayoutLoader& loader, tb::GameObject& canvas, tb::GameObject& hud) {
    tb::GameObject& wheel = LoadScreen(loader, "wheel", canvas);
    tb::GameObject& gemShop = LoadScreen(loader, "gem_shop", canvas);
    tb::GameObject& freeGemShop = LoadScreen(loader, "free_gem_shop", canvas);
    auto* shop = gemShop.GetComponent<UIGemShop>();
    auto* free = freeGemShop.GetComponent<UIFreeGemShop>();
    // Each page gets the other's popup, so both must be loaded before either link is set. A page
    // without its component is left unlinked.
    if (shop) shop->otherPage = freeGemShop.GetComponent<BaseUI>();
    if (free) free->otherPage = gemShop.GetComponent<BaseUI>();
    if (auto* button = hud.GetComponentInChildren<BtnWheel>(true)) button->popup = wheel.GetComponent<BaseUI>();
    // The shop button opens the gem page; its other page is a tab away.
    if (tb::GameObject* open = hud.Find("FarmLeft/BtnShop"))
        if (auto* b = open->GetComponent<tb::Button>())
            b->onClick.Add([page = tb::Handle<BaseUI>(gemShop.GetComponent<BaseUI>())] {
                if (BaseUI* p = page.Get()) p->ShowPopup(true);
            });
}

void BuildPurchaseService(tb::Scene& scene) { scene.CreateObject("IAPManager").AddComponent<IAPManager>(); }
