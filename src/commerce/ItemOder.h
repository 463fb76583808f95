// One card of the order board: the order's lines against the stock (icon,
// "have/need", coloured by whether the stock covers it), its gold and
// experience, and the claim button, whose look says whether the order can
// be claimed. Claiming takes the stock, pays, redraws the order of this
// slot and covers the card with a five-second countdown, after which the
// new order shows.
#pragma once
#include <glm/vec4.hpp>
#include <vector>

#include "commerce/Oder.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace tb {
class Button;
class Image;
class Text;
class UiLayoutLoader;
}  // namespace tb
class UIOder;

class ItemOder : public tb::Component {
    TB_COMPONENT(ItemOder)
public:
    static constexpr int kSoundNotReady = 2;
    static constexpr int kSoundCoins = 27;
    static constexpr int kMissionOder = 6;
    static constexpr int kExpFlyCount = 5;

    glm::vec4 spr_enough{0.498f, 0.710f, 0.290f, 1.0f};     // claim button fill: claimable
    glm::vec4 spr_notEnough{0.725f, 0.678f, 0.604f, 1.0f};  // and not yet
    tb::Handle<tb::Button> btnClaim;
    Oder oder;  // the order shown
    tb::Handle<tb::Text> txtGold, txtExp;
    tb::Handle<tb::GameObject> objNextOder;                    // countdown overlay; child 1 is its label
    std::vector<tb::Handle<tb::GameObject>> listItemProducts;  // rows: child 0 icon, child 1 "have/need"
    tb::Handle<::UIOder> UIOder;                               // the board
    int timeWait = 5;                                          // seconds before the next order shows
    int timeTemp = 0;                                          // seconds left of that wait
    tb::Subscription disposable;                               // the countdown tick
    glm::vec4 colorNotEnough{0.851f, 0.396f, 0.294f, 1.0f};
    glm::vec4 colorEnough{0.310f, 0.541f, 0.231f, 1.0f};
    int slot = 0;  // the board slot this card shows

    // Fills the card with `o`: a row per line, the rewards, the claim look.
    void SetInfo(const Oder& o);
    // The claim button: pays the order when the stock covers every line,
    // else the notice "not enough" and nothing changes.
    void btnClAIM();
    // True while the overlay counts down to the next order.
    bool IsCountingDown() const { return timeTemp > 0; }
    // The stock covers every line of the order shown (lines of one product
    // added up).
    bool IsReady() const;

    void Start() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

    // The layout type "ItemOder": btnClaim, txtGold, txtExp, objNextOder and
    // rows (paths; every child of rows is a line row), spr_enough,
    // spr_notEnough, colorEnough, colorNotEnough (colours), timeWait.
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void WriteCountdown();
    void Tick();
    int claimHandler_ = 0;
    tb::Handle<tb::Button> boundClaim_;
};
