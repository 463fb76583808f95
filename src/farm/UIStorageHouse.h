// The storage popup: the list of every product held (icon, name, count;
// a product with no stock has no row) and, from a row's sell button, the
// sell panel where the player picks how many pieces to sell (minus, plus,
// maximum) and sees the price, half the catalogue price a piece, before
// selling. The list opens when the avatar walks into the storage house
// (OnShowUIStorage: the camera frames the house) or from the HUD's storage
// button, and closes when the avatar walks out (OnHideUIStorage), on its
// close button or on Escape; while either part is open the HUD's button
// columns are hidden. Leaving the zone closes only the list: an open sell
// panel stays until it sells or is closed.
//
// A sale never takes more than the stock held at that moment: other parts
// of the game take stock without telling anyone (a pen's feeding), so the
// count chosen earlier is clamped again when the sale happens.
#pragma once
#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
class DataManager;
namespace tb {
class Button;
class Image;
class Text;
class Transform;
class UiLayoutLoader;
}  // namespace tb

class UIStorageHouse : public tb::Component {
    TB_COMPONENT(UIStorageHouse)
public:
    static constexpr int kSoundSell = 27;
    static constexpr float kSellShare = 0.5f;  // of the catalogue price, per piece

    tb::Handle<DataManager> dataManager;                  // taken when the popup first runs
    tb::Handle<BaseUI> popup;                             // the product list
    tb::Handle<tb::GameObject> Item;                      // the row template, hidden once the rows are built
    tb::Handle<tb::GameObject> tfContent;                 // receives the rows
    std::vector<tb::Handle<tb::GameObject>> ListProduct;  // row i belongs to catalogue product i
    tb::Handle<tb::GameObject> objEmpty;                  // "The storage house is empty", shown without rows
    int idProductChoose = 0;                              // the product on the sell panel
    int currentCount = 1;                                 // pieces the sell panel will sell
    tb::Handle<BaseUI> popupSell;                         // the sell panel
    tb::Handle<tb::Image> imgFill;                        // currentCount as a share of the stock
    tb::Handle<tb::Image> icon;                           // the chosen product's icon
    tb::Handle<tb::Text> txtCount, txtPrice, txtCountFill;
    tb::Handle<tb::Button> btnClose, btnMinus, btnPlus, btnMax, btnSell, btnCloseSell;

    UIStorageHouse() = default;
    // A copy builds its own rows and binds its own buttons.
    UIStorageHouse(const UIStorageHouse& other);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    // Opens the list without moving the camera (the HUD's storage button).
    void ShowStorageOnUI();
    void OnShowUIStorage(tb::Transform* target);
    void OnHideUIStorage();
    void OnChangeLaguage();
    void OnChangeProduct();
    // The list's close button: hides the list (which gives the camera and
    // the HUD back).
    void OnCloseUIStorage();
    void ShowInfoSell(int idProduct);
    void BtnChangeCount(bool isPlus);
    void BtnMax();
    void Sell();

    void UpdateInfoProduct(int id);
    void UpdateInfoSell();

    // Gold a sale of `count` pieces of a product priced `price` pays.
    static double SalePrice(float price, int count);
    // The sell panel's starting count for a stock: half of it, at least 1.
    static int StartCount(int stock);

    bool IsListShown() const;
    bool IsSellShown() const;
    // The row of a product (null outside the catalogue or before the rows are built).
    tb::GameObject* Row(int idProduct) const;

    // Teaches a screen loader the component's layout fields.
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void BuildRows();
    void OpenList();
    void OnLayerHidden();
    void RefreshRows();
    void AnswerBadge();
    void Bind(const tb::Handle<tb::Button>& button, std::function<void()> action);

    struct Bound {
        tb::Handle<tb::Button> button;
        int handler = 0;
    };
    std::vector<Bound> bound_;
    bool rowsBuilt_ = false;
    bool hideHooked_ = false;
};
