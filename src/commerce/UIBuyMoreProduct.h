// The restock offer: when a facility lacks an input product (a pen's food,
// a machine's material) it posts OnBuyMoreProduct, and this popup offers
// the missing units at once, for gems or for watching a rewarded video. A
// purchase raises the stock directly in the saved state and runs the
// facility's retry action when it gave one (a pen then feeds itself). The
// gem price is the product's experience (whole) per unit of its yield,
// times the units offered: 1 ... 10,000 gems. A newer offer replaces the
// one shown.
#pragma once
#include <cstdint>

#include "core/EventID.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
struct ItemProduct;
namespace tb {
class Button;
class Image;
class Text;
class UiLayoutLoader;
}  // namespace tb

class UIBuyMoreProduct : public tb::Component {
    TB_COMPONENT(UIBuyMoreProduct)
public:
    static constexpr int32_t kMaxGems = 10000;

    tb::Handle<BaseUI> popup;  // on the same object, found when it first runs
    tb::Handle<tb::Image> icon;
    tb::Handle<tb::Text> txtCountProduct;
    tb::Handle<tb::Text> txtCountGem;
    tb::Handle<tb::Button> btnGem;
    tb::Handle<tb::Button> btnAds;
    tb::Handle<tb::Button> btnClose;
    MessageBuyMoreProduct messageBuyMore;
    int32_t gemNeed = 1;

    // The gem price of `count` units of `product` (12 exp, yield 5, x4 -> 8).
    static int32_t GemNeedFor(const ItemProduct& product, int32_t count);

    void OnBuyMoreProduct(const MessageBuyMoreProduct& m);
    void ButtonGem();
    void ButtonAds();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    // Teaches a screen loader the component's layout fields.
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void OnAdEnded(bool isEnded);
    void Deliver(const MessageBuyMoreProduct& m);
    void Hide();
    int gemHandler_ = 0, adsHandler_ = 0, closeHandler_ = 0;
    tb::Handle<tb::Button> boundGem_, boundAds_, boundClose_;
};
