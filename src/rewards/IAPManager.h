// The purchase service of the gem shop, one for the whole run. This game
// ships without a store: with no PurchaseStore plugged in, prices are the
// shop's default texts and every purchase fails at once (the shop tells the
// player there is no store), so nothing ever waits for an answer that
// cannot come. A real store plugs in through SetStore (docs/rewards.md).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

// What a real store offers the game. Answers come on the main loop, exactly
// one of `complete` or `fail` per purchase.
class PurchaseStore {
public:
    virtual ~PurchaseStore() = default;
    virtual bool IsInitialized() const = 0;
    // The store's localised price text, or "" when it has none.
    virtual std::string GetPrice(std::string_view productId) const = 0;
    virtual void Buy(std::string_view productId, std::function<void()> complete, std::function<void()> fail) = 0;
};

class IAPManager : public tb::Component {
    TB_COMPONENT(IAPManager)
public:
    static IAPManager* instance;
    static constexpr const char* Product50gem = "com.vornex.tillbrook.50gem";
    static constexpr const char* Product120gem = "com.vornex.tillbrook.120gem";
    static constexpr const char* Product350gem = "com.vornex.tillbrook.350gem";
    static constexpr const char* Product800gem = "com.vornex.tillbrook.800gem";

    // The store (not owned; it must outlive the manager), or null: no store.
    void SetStore(PurchaseStore* store) { store_ = store; }
    bool IsInitialized() const { return store_ && store_->IsInitialized(); }
    // The store's price of a product, else `priceDefault`.
    std::string GetPrice(std::string_view productId, std::string_view priceDefault) const;
    // Exactly one of the callbacks runs: `actionBuyFail` at once without a store.
    void BuyProduct(std::string_view productID, std::function<void()> actionBuyComplete,
                    std::function<void()> actionBuyFail);

    void Awake() override;
    void OnDestroy() override;

private:
    PurchaseStore* store_ = nullptr;
};
