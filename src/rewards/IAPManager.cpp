/*
 * Forwards price queries and purchases to the plugged-in store, and answers by itself while that
 * store is absent or not yet initialised.
 */
#include "rewards/IAPManager.h"

#include "platform/base/Log.h"
#include "platform/scene/SingleInstance.h"

IAPManager* IAPManager::instance = nullptr;

void IAPManager::Awake() { tb::ClaimInstance(instance, *this); }

void IAPManager::OnDestroy() { tb::ReleaseInstance(instance, *this); }

std::string IAPManager::GetPrice(std::string_view productId, std::string_view priceDefault) const {
    if (IsInitialized()) {
        std::string price = store_->GetPrice(productId);
        // A ready store may still have no price for a product; the shop then shows its default
        // text instead of a blank.
        if (!price.empty()) return price;
    }
    return std::string(priceDefault);
}

void IAPManager::BuyProduct(std::string_view productID, std::function<void()> actionBuyComplete,
                            std::function<void()> actionBuyFail) {
    if (!IsInitialized()) {
        tb::Log::Info("IAPManager: no store in this game, '{}' cannot be bought", productID);
        if (actionBuyFail) actionBuyFail();
        return;
    }
    // Both callbacks move to the store, which from here on owes the answer.
    store_->Buy(productID, std::move(actionBuyComplete), std::move(actionBuyFail));
}
