// The gem shop page: four gem packs sold through the purchase service. While
// a purchase is under way a waiting overlay covers the page; it closes on
// the service's answer. This game has no store, so the answer is at once:
// the overlay closes and a notice says there is no store.
#pragma once
#include <array>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class Text;
class UiLayoutLoader;
}  // namespace tb

class UIGemShop : public tb::Component {
    TB_COMPONENT(UIGemShop)
public:
    struct Pack {
        const char* product;
        const char* defaultPrice;
        double gems;
        int particleType;
        int particles;
    };
    static const std::array<Pack, 4> kPacks;
    static constexpr int kSoundClick = 2;
    static constexpr int kSoundGems = 8;

    tb::Handle<BaseUI> popup;
    tb::Handle<tb::GameObject> panelWait;                // the waiting overlay
    std::array<tb::Handle<tb::Text>, 4> txtPrice;        // txtPrice50, 120, 350, 800
    std::array<tb::Handle<tb::Button>, 4> btnBuy;        // BtnBuyIap(0..3)
    tb::Handle<tb::Button> btnClose;
    tb::Handle<tb::Button> btnTab;                       // to the free gem page
    tb::Handle<BaseUI> otherPage;                        // wired with the screens
    std::vector<tb::Handle<tb::GameObject>> tfAnim;
    int id = 0;
    tb::Subscription disposable;

    void BtnBuyIap(int id);
    void OnOpenPopup();
    void OnClosePopup();
    // True while a purchase waits for its answer.
    bool Waiting() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void OnBuyComplete(int pack);
    void OnBuyFail(bool storeMissing);
    std::vector<std::pair<tb::Handle<tb::Button>, int>> bound_;
};
