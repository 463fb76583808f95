/*
 * Keeps a fixed set of action buttons and rebinds one of them for each show message.
 * OnShowUIAction finds the button through ButtonIndex, replaces its click listeners, lets Fill set
 * its icon and numbers, and opens the panel through BaseUI. Update sends Q and E through Click, so
 * a key runs the same listeners as a tap. Visibility is read from the canvas group's opacity, not
 * from the button objects.
 */
#include "player/UIAction.h"

#include <string>

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/input/Input.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/BaseUI.h"
#include "ui/CanvasHelper.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

tb::Image* ChildImage(tb::Button& button, int index) {
    tb::GameObject* child = button.gameObject().GetChild(index);
    return child ? child->GetComponent<tb::Image>() : nullptr;
}

tb::Text* ChildText(tb::Button& button, int index) {
    tb::GameObject* child = button.gameObject().GetChild(index);
    return child ? child->GetComponent<tb::Text>() : nullptr;
}

void SetIcon(tb::Button& button, const std::string& icon, bool nativeSize) {
    tb::Image* image = ChildImage(button, 0);
    if (!image) return;
    image->sprite = icon;
    if (nativeSize) image->SetNativeSize();
}

void SetLabel(tb::Button& button, int index, const std::string& text) {
    if (tb::Text* label = ChildText(button, index)) label->text = text;
}

// The rows where the panel hides before the facility's action runs, so that
// buttons the action posts at once stay up.
bool HidesFirst(AllActionPlayer action) {
    return action == AllActionPlayer::AnimalEat || action == AllActionPlayer::ReduceTimeFruitGem;
}

}  // namespace

// The indexes follow the wiring of listBtnAction, and each result has to stay below kButtonCount
// because ButtonOf checks only for negatives. A value outside the enum falls through to -1.
int UIAction::ButtonIndex(AllActionPlayer action) {
    switch (action) {
        case AllActionPlayer::None: return -1;
        case AllActionPlayer::Seed: return 0;
        case AllActionPlayer::Water: return 1;
        case AllActionPlayer::Harvest: return 2;
        case AllActionPlayer::AnimalEat: return 3;
        case AllActionPlayer::AnimalHarvest: return 4;
        case AllActionPlayer::ReduceTimeAnimalGem: return 5;
        case AllActionPlayer::HarvestTree: return 6;
        case AllActionPlayer::HarvestAds: return 7;
        case AllActionPlayer::ReduceTimeAnimalAds: return 8;
        case AllActionPlayer::ReduceTimeFruitGem: return 9;
        case AllActionPlayer::ReduceTimeFruitAds: return 10;
    }
    return -1;
}

tb::Button* UIAction::ButtonOf(AllActionPlayer action) const {
    const int i = ButtonIndex(action);
    return i < 0 ? nullptr : listBtnAction[size_t(i)].Get();
}

bool UIAction::IsVisible() const {
    const tb::CanvasGroup* group = canvasGroup.Get();
    return group && group->alpha != 0.0f;
}

std::vector<AllActionPlayer> UIAction::VisibleActions() const {
    std::vector<AllActionPlayer> out;
    if (!IsVisible()) return out;
    // The outer loop runs over the buttons to give panel order; the inner one uses ButtonIndex in
    // reverse, so button 2 is reported as Harvest.
    for (int i = 0; i < kButtonCount; ++i) {
        const tb::Button* button = listBtnAction[size_t(i)].Get();
        if (!button || !button->gameObject().activeInHierarchy()) continue;
        for (size_t a = 1; a < kAllActionPlayerNames.size(); ++a)
            if (ButtonIndex(AllActionPlayer(a)) == i) out.push_back(AllActionPlayer(a));
    }
    return out;
}

void UIAction::Awake() {
    if (!popup) popup = gameObject().GetComponent<BaseUI>();
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<tb::CanvasGroup>();
}

void UIAction::Start() {
    if (!popup) popup = gameObject().GetComponent<BaseUI>();
    // Awake looked only on this object; here the group BaseUI works with is the fallback, without
    // which IsVisible would stay false.
    if (!canvasGroup)
        if (BaseUI* base = popup.Get()) canvasGroup = base->canvasGroup;
    if (CanvasHelper::IsPC()) return;
    for (const auto& handle : listBtnAction)
        if (tb::Button* button = handle.Get())
            if (tb::GameObject* key = button->gameObject().Find("Key")) key->SetActive(false);
}

void UIAction::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnShowUIAction>(this, &UIAction::OnShowUIAction);
}

void UIAction::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnShowUIAction>(this, &UIAction::OnShowUIAction);
}

void UIAction::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(canvasGroup);
    for (auto& b : listBtnAction) map.Remap(b);
    // qButton and eButton name buttons separately from listBtnAction, so each list needs its own
    // remap for the copy's keys to press its own buttons.
    for (auto& b : qButton) map.Remap(b);
    for (auto& b : eButton) map.Remap(b);
}

void UIAction::HideAllButtons() {
    for (const auto& handle : listBtnAction)
        if (tb::Button* button = handle.Get()) button->gameObject().SetActive(false);
}

void UIAction::HidePanel() {
    if (BaseUI* base = popup.Get()) base->HidePopup(false);
}

void UIAction::OnShowUIAction(const MessageUIAction& m) {
    if (!m.isShow) {
        HideAllButtons();
        HidePanel();
        return;
    }
    // Without isShowOne the buttons already up stay, with the actions they were given earlier.
    if (m.isShowOne) HideAllButtons();
    if (tb::Button* button = ButtonOf(m.actionPlayer)) {
        button->gameObject().SetActive(true);
        // Buttons are shared between messages: without this, one press would also run the action
        // left by an earlier one.
        button->onClick.RemoveAll();
        Fill(m.actionPlayer, *button, m);
        std::function<void()> action = m.action;
        auto hide = [this] { HidePanel(); };
        // If an AnimalEat action posts a new show message, hiding first leaves that panel open;
        // hiding last would close it again. The other rows close after their action has run.
        if (HidesFirst(m.actionPlayer)) {
            button->onClick.Add(hide);
            button->onClick.Add(action);
        } else {
            button->onClick.Add(action);
            button->onClick.Add(hide);
        }
    }
    if (BaseUI* base = popup.Get()) base->ShowPopup(false);
}

// Child positions are part of the button layout: 0 is the icon, 1 or 2 the number, depending on
// the row. Rows with nothing to fill keep what the layout gave them.
void UIAction::Fill(AllActionPlayer action, tb::Button& button, const MessageUIAction& m) {
    switch (action) {
        case AllActionPlayer::Seed: SetIcon(button, m.icon, true); break;
        case AllActionPlayer::Water:
        case AllActionPlayer::ReduceTimeFruitGem: SetLabel(button, 2, std::to_string(m.count)); break;
        case AllActionPlayer::AnimalEat:
            SetIcon(button, m.icon, false);
            // Stock against need, such as 3/5; it is a snapshot from the time of the message and
            // does not follow later changes in stock.
            SetLabel(button, 1,
                     std::to_string(PlayerPrefSave::GetTotalProduct(m.idProduct)) + "/" + std::to_string(m.count));
            break;
        case AllActionPlayer::AnimalHarvest:
        case AllActionPlayer::ReduceTimeAnimalAds: SetIcon(button, m.icon, false); break;
        case AllActionPlayer::ReduceTimeAnimalGem:
            SetIcon(button, m.icon, false);
            SetLabel(button, 2, std::to_string(m.count));
            break;
        case AllActionPlayer::None:
        case AllActionPlayer::Harvest:
        case AllActionPlayer::HarvestAds:
        case AllActionPlayer::HarvestTree:
        case AllActionPlayer::ReduceTimeFruitAds: break;
    }
}

bool UIAction::PressFirstActive(const std::vector<tb::Handle<tb::Button>>& group, const tb::UiSystem* ui) {
    for (const auto& handle : group) {
        tb::Button* button = handle.Get();
        if (!button || !button->gameObject().activeInHierarchy()) continue;
        // A key presses only what a finger could: nothing under a popup or a video.
        if (ui) {
            const tb::UiRaycastHit hit = ui->Raycast(tb::RectOf(button->gameObject()).ScreenRect().Center());
            // A covered button ends the search with false, so the key does not slip through to a
            // lower-priority button.
            if (!hit || tb::UiSystem::FindPointerTarget(hit.object) != &button->gameObject()) return false;
        }
        button->Click();
        return true;
    }
    return false;
}

void UIAction::Update() {
    // HidePanel does not switch the buttons off itself, so this opacity test is needed before a
    // key may press them.
    if (!IsVisible()) return;
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    if (!input) return;
    if (input->GetKeyDown(tb::Key::Q)) {
        PressFirstActive(qButton, ui);
        // With both keys pressed in the same frame only Q counts, even when it found nothing to
        // press.
        return;
    }
    if (input->GetKeyDown(tb::Key::E)) PressFirstActive(eButton, ui);
}
