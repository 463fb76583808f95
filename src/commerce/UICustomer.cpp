/*
 * Runs the popup in which a waiting customer is served. An OnShowUICustomer event fills the rows,
 * rewards and caption from the customer's wish, binds the two buttons to that customer, turns the
 * camera and hides the main UI. A click, or its key read in Update, calls the customer first and
 * then Close, which undoes the camera and main UI changes. The customer handle links the steps: it
 * tells OnShowUICustomer whose popup is being replaced and Close whom to notify.
 */
#include "commerce/UICustomer.h"

#include <type_traits>

#include "commerce/CustomerController.h"
#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "platform/ui/UiSystem.h"
#include "player/CameraOverview.h"
#include "rewards/AdOverlay.h"
#include "ui/BaseUI.h"
#include "ui/CanvasHelper.h"
#include "ui/StockMark.h"
#include "ui/LanguageManager.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void UICustomer::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
    // A group that is already linked is kept. Update reads its alpha to decide whether the keys
    // count.
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<tb::CanvasGroup>();
}

void UICustomer::Start() {
    dataManager = DataManager::instance;
    const bool pc = CanvasHelper::IsPC();
    if (tb::GameObject* q = qIcon.Get()) q->SetActive(pc);
    if (tb::GameObject* e = eIcon.Get()) e->SetActive(pc);
}

void UICustomer::OnEnable() {
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener<EventID::OnShowUICustomer>(this, &UICustomer::OnShowUICustomer);
    bus.RegisterListener<EventID::OnHideUICustomer>(this, &UICustomer::OnHideUICustomer);
}

void UICustomer::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnShowUICustomer>(this, &UICustomer::OnShowUICustomer);
    EventDispatcherExtension::RemoveListener<EventID::OnHideUICustomer>(this, &UICustomer::OnHideUICustomer);
    // The click handlers are added when a customer is shown, not in OnEnable, so they are taken
    // off here along with the listeners.
    Unbind();
}

bool UICustomer::IsShown() const {
    const BaseUI* p = popup.Get();
    return p && p->IsShown();
}

// Works from the remembered buttons and does nothing for one that was never bound or is gone, so
// it can be called at any time, also twice in a row.
void UICustomer::Unbind() {
    if (tb::Button* b = boundSell_.Get()) b->onClick.Remove(sellHandler_);
    if (tb::Button* b = boundRefuse_.Get()) b->onClick.Remove(refuseHandler_);
    boundSell_.Reset();
    boundRefuse_.Reset();
}

void UICustomer::OnShowUICustomer(CustomerController* c) {
    if (!c) return;
    // Another customer's popup still open: its bubbles come back first.
    if (CustomerController* previous = customer.Get(); previous && previous != c && IsShown()) previous->ClosePopup();
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
    customer = c;
    if (tb::Text* t = txtCoin.Get()) t->text = CurrencyManager::Convert(c->oder.gold);
    if (tb::Text* t = txtExp.Get()) t->text = CurrencyManager::Convert(c->oder.exp);

    const DataManager* data = dataManager.Get();
    // dataManager is set in Start but listening begins in OnEnable, so an event that arrives in
    // between falls back on the singleton.
    if (!data) data = DataManager::instance;
    if (tb::GameObject* list = listProduct.Get()) {
        // Every row is hidden first; otherwise a wish of one line shown after a wish of three
        // would leave two old rows standing.
        for (int i = 0; i < list->childCount(); ++i) list->GetChild(i)->SetActive(false);
        // The loop below stops at the shorter of the two, so a wish of 4 lines on 3 rows shows the
        // first 3 and logs the mismatch.
        if (list->childCount() < int(c->oder.ProductNeed.size()))
            tb::Log::Error("UICustomer: {} rows for a wish of {} lines", list->childCount(), c->oder.ProductNeed.size());
        for (size_t i = 0; i < c->oder.ProductNeed.size() && int(i) < list->childCount(); ++i) {
            const ItemOderNeed& line = c->oder.ProductNeed[i];
            tb::GameObject* row = list->GetChild(int(i));
            row->SetActive(true);
            const int stock = PlayerPrefSave::GetTotalProduct(line.idProduct);
            // The mark and the text colour judge this line alone, while the sell caption further
            // down asks the customer about the whole wish.
            if (row->childCount() > 0) StockMark::Apply(*row->GetChild(0), stock >= line.countNeed);
            if (row->childCount() > 0)
                if (auto* image = row->GetChild(0)->GetComponent<tb::Image>()) {
                    const ItemProduct* product = data ? data->Product(line.idProduct) : nullptr;
                    // A product the catalogue does not know clears the sprite, so the row does not
                    // keep the picture of an earlier customer's product.
                    image->sprite = product ? product->icon : std::string();
                    image->SetNativeSize();
                }
            if (row->childCount() > 1)
                if (auto* text = row->GetChild(1)->GetComponent<tb::Text>()) {
                    // A stock of 3 against a need of 5 reads "3/5" in colorNotEnough; 5 against 5
                    // already counts as enough.
                    text->text = std::to_string(stock) + "/" + std::to_string(line.countNeed);
                    text->color = stock < line.countNeed ? colorNotEnough : colorEnough;
                }
        }
    }

    // Only the caption tells whether the wish is covered. The button keeps its handler either way,
    // and SellProduct is called even when the caption says "not enough".
    if (tb::Button* sell = btnSell.Get())
        if (sell->gameObject().childCount() > 0)
            if (auto* caption = sell->gameObject().GetChild(0)->GetComponent<tb::Text>())
                caption->text = LanguageManager::instance
                                    ? LanguageManager::instance->GetValueLanguage(
                                          c->StockCoversWish() ? LanguageId::CustomerSell : LanguageId::CustomerNotEnough)
                                    : std::string();

    // The handlers of the customer shown before must go first, or one click would also reach that
    // customer.
    Unbind();
    tb::Handle<CustomerController> target(c);
    tb::Handle<UICustomer> self(this);
    if (tb::Button* sell = btnSell.Get()) {
        boundSell_ = sell;
        // The lambda holds handles to the customer and the popup, each resolved at the moment it
        // is needed. The popup is looked up after SellProduct returns, so a sale that removes
        // either object leaves nothing dangling.
        sellHandler_ = sell->onClick.Add([target, self] {
            if (CustomerController* who = target.Get()) who->SellProduct();
            if (UICustomer* ui = self.Get()) ui->Close();
        });
    }
    if (tb::Button* refuse = btnRefuse.Get()) {
        boundRefuse_ = refuse;
        refuseHandler_ = refuse->onClick.Add([target, self] {
            // Refusing follows the same order as selling: the customer acts first, then Close
            // tidies up the screen.
            if (CustomerController* who = target.Get()) who->Refuse();
            if (UICustomer* ui = self.Get()) ui->Close();
        });
    }

    if (CameraOverview* camera = CameraOverview::instance) camera->ViewTargetCustomer(c->transform());
    EventDispatcher::Instance().PostEvent<EventID::OnChangeMainUI>(false);
    if (tb::Text* t = txtName.Get()) t->text = c->nameChar + ":";
}

void UICustomer::OnHideUICustomer(CustomerController*) {
    // A hide event that comes while the popup is closed stops here.
    if (IsShown()) Close();
}

void UICustomer::Close() {
    // Closing twice (the customer left while its sale closed the popup) does nothing more.
    if (!IsShown()) return;
    // The customer is told before the popup is hidden. The handle is not cleared afterwards;
    // OnShowUICustomer pairs it with IsShown to tell an open popup from a past one.
    if (CustomerController* c = customer.Get()) c->ClosePopup();
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
    if (CameraOverview* camera = CameraOverview::instance) camera->HideTargetCustomer();
    // Pairs with the false posted in OnShowUICustomer. The early return above keeps a second Close
    // from posting it again.
    EventDispatcher::Instance().PostEvent<EventID::OnChangeMainUI>(true);
}

void UICustomer::Update() {
    const tb::CanvasGroup* group = canvasGroup.Get();
    // A fully transparent popup takes no keys, so Q and E do nothing here while it is faded out.
    if (!group || group->alpha == 0.0f) return;
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    // Under a video the keys belong to the video.
    if (!input || AdOverlay::VideoOnScreen(engine())) return;
    // The keys invoke the buttons' own click events, so they run the same handlers as a click.
    // With both pressed in one frame, Q wins and the customer is sold to.
    if (input->GetKeyDown(tb::Key::Q)) {
        if (tb::Button* b = btnSell.Get()) b->onClick.Invoke();
    } else if (input->GetKeyDown(tb::Key::E)) {
        if (tb::Button* b = btnRefuse.Get()) b->onClick.Invoke();
    }
}

void UICustomer::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(listProduct);
    map.Remap(txtCoin);
    map.Remap(txtExp);
    map.Remap(txtName);
    map.Remap(btnSell);
    map.Remap(btnRefuse);
    map.Remap(qIcon);
    map.Remap(eIcon);
    map.Remap(canvasGroup);
    // A clone starts with no customer and no bound buttons. The copied handler ids belong to the
    // source's buttons, which Unbind must not touch on the clone's behalf.
    customer.Reset();
    boundSell_.Reset();
    boundRefuse_.Reset();
}

void UICustomer::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"listProduct", "txtCoin", "txtExp", "txtName",
                                         "btnSell",     "btnRefuse", "qIcon", "eIcon"};
    // The first callback reads the colours and passes over the paths; the second resolves the
    // paths to objects once they can be looked up.
    loader.Register<UICustomer>(
        "UICustomer",
        [](UICustomer& c, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
            r.Color("colorNotEnough", c.colorNotEnough);
            r.Color("colorEnough", c.colorEnough);
        },
        [](UICustomer& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            // sample is a null pointer that is never read: its type alone tells the lambda which
            // component to fetch. A field left out gives null without a message, while an object
            // lacking that component is reported as an error.
            auto linked = [&](const char* k, auto* sample) {
                using T = std::remove_pointer_t<decltype(sample)>;
                tb::GameObject* g = object(k);
                T* component = g ? g->GetComponent<T>() : nullptr;
                if (g && !component) r.Error(k, "names an object of the wrong kind");
                return component;
            };
            c.listProduct = object("listProduct");
            c.txtCoin = linked("txtCoin", static_cast<tb::Text*>(nullptr));
            c.txtExp = linked("txtExp", static_cast<tb::Text*>(nullptr));
            c.txtName = linked("txtName", static_cast<tb::Text*>(nullptr));
            c.btnSell = linked("btnSell", static_cast<tb::Button*>(nullptr));
            c.btnRefuse = linked("btnRefuse", static_cast<tb::Button*>(nullptr));
            c.qIcon = object("qIcon");
            c.eIcon = object("eIcon");
        });
}
