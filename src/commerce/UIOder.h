// The delivery-order board: a row of cards, one per order. It opens from
// the HUD's orders button and when the avatar walks up to the board on the
// farm (OnShowUIOder, the camera then frames the board); Escape or its close
// button closes it. The board is drawn anew at every start (only the
// "FirstOder" flag is saved: until the first claim, slot 0 holds a preset
// order) and grows at level-ups to the level's number of orders.
#pragma once
#include <vector>

#include "commerce/Oder.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Button;
class Transform;
class UiLayoutLoader;
}  // namespace tb
class BaseUI;
class DataManager;
class ItemOder;

class UIOder : public tb::Component {
    TB_COMPONENT(UIOder)
public:
    // The HUD's orders button, under the display's object.
    static constexpr const char* kHudButtonPath = "FarmLeft/BtnOrder";

    std::vector<Oder> oders;                         // the board; index = slot
    std::vector<tb::Handle<ItemOder>> listItemOder;  // one card per slot
    Oder FirstOder;                                  // a new player's first order
    tb::Handle<DataManager> dataManager;
    tb::Handle<BaseUI> popup;  // on the same object
    tb::Handle<tb::Button> btnClose;

    // Opens the board and fills every card with its order.
    void ShowOderOnUI();
    // The board's hide action: the camera returns to the avatar and the
    // HUD's columns come back.
    void OncloseUIOder();
    // Draws a new order into `slot` in place (its name stays) and returns it.
    const Oder& NewValueForItemOder(int slot);
    // Adds orders until the board holds the level's number of them.
    void NewOder();
    void OnLevelUp();
    // The avatar reached the board on the farm: frame it and open.
    void OnShowUIOder(tb::Transform* target);
    // Cards that are not counting down redraw their lines against the stock.
    void OnChangeProduct();
    bool IsOpen() const;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    // The layout type "UIOder": cards (a path; every child with an ItemOder
    // is a card, in slot order) and btnClose.
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    const Catalogue* Data() const;
    void DrawSlot(Oder& o, int slot);
    void FillCards();
    void BindHudButton();
    int closeHandler_ = 0, hudHandler_ = 0;
    tb::Handle<tb::Button> boundClose_, boundHud_;
    bool framed_ = false;  // opened from the board: the camera looks at it
};
