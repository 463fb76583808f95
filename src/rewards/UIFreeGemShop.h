// The free gem page of the shop: every rewarded video watched from it pays
// 10 gems, and once six rewarded videos have been watched anywhere in the
// game ("AllAdCount") the claim button pays 100 gems and starts the count
// again. The progress shows under the goal, a text of the language table.
#pragma once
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

class UIFreeGemShop : public tb::Component {
    TB_COMPONENT(UIFreeGemShop)
public:
    static constexpr int kVideosForClaim = 6;
    static constexpr double kGemsPerVideo = 10.0;
    static constexpr double kGemsClaim = 100.0;
    static constexpr int kSoundClick = 2;
    static constexpr int kSoundGems = 8;

    tb::Handle<BaseUI> popup;
    tb::Handle<tb::Button> rewardButton;    // the 100-gem claim
    tb::Handle<tb::Button> btnWatch;        // a video for 10 gems
    tb::Handle<tb::Button> btnClose;
    tb::Handle<tb::Text> textRewardText;    // the progress, under the goal (text 107)
    tb::Handle<tb::Button> btnTab;          // to the other page of the shop
    tb::Handle<BaseUI> otherPage;           // the gem shop, wired with the screens
    std::vector<tb::Handle<tb::GameObject>> tfAnim;  // pulsed in turn
    int id = 0;
    tb::Subscription disposable;

    // "n / 6", n capped at 6.
    static std::string RewardText(int count);

    void OnOpen();
    void WatchAd();
    void GetWard();
    void OnOpenPopup();
    void OnClosePopup();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void ShowProgress();
    std::vector<std::pair<tb::Handle<tb::Button>, int>> bound_;
};
