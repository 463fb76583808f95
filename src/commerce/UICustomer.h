// The counter popup: opens when the avatar steps up to a waiting customer
// (OnShowUICustomer) and shows the customer's name, what it pays (gold and
// experience) and each wished product against the stock, with sell and
// refuse buttons (Q and E on a computer, whose hints show only there).
// While it is open the camera looks at the customer and the HUD is hidden.
// Selling or refusing closes it at once; the customer decides what happens.
#pragma once
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
class CustomerController;
class DataManager;

namespace tb {
class Button;
class CanvasGroup;
class Text;
class UiLayoutLoader;
}  // namespace tb

class UICustomer : public tb::Component {
    TB_COMPONENT(UICustomer)
public:
    tb::Handle<BaseUI> popup;                 // on the same object, found when it is created
    tb::Handle<tb::GameObject> listProduct;   // child i: row i (child 0 image, child 1 text)
    tb::Handle<tb::Text> txtCoin;
    tb::Handle<tb::Text> txtExp;
    tb::Handle<tb::Text> txtName;
    tb::Handle<tb::Button> btnSell;           // child 0 is its caption
    tb::Handle<tb::Button> btnRefuse;
    tb::Handle<tb::GameObject> qIcon, eIcon;  // key hints, desktop only
    tb::Handle<tb::CanvasGroup> canvasGroup;
    tb::Handle<DataManager> dataManager;
    tb::Handle<CustomerController> customer;  // the customer shown last
    glm::vec4 colorNotEnough{0.851f, 0.396f, 0.294f, 1.0f};
    glm::vec4 colorEnough{0.310f, 0.541f, 0.231f, 1.0f};

    void OnShowUICustomer(CustomerController* c);
    void OnHideUICustomer(CustomerController* c);
    void Close();
    bool IsShown() const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void Unbind();
    int sellHandler_ = 0, refuseHandler_ = 0;
    tb::Handle<tb::Button> boundSell_, boundRefuse_;
};
