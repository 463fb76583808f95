/*
 * Draws the saved balances, counters and experience, and shows or hides button groups in answer to
 * bus events. The gold, gem and customer handlers carry no value and read PlayerPrefSave, so the
 * save must be written before the event is posted. OnChangeExp differs: it receives the gain,
 * writes the save itself and may post OnLevelUp. Listeners and button callbacks last from OnEnable
 * to OnDisable. Group visibility passes through SetShown, which keeps resting boost buttons
 * hidden.
 */
#include "ui/UIMain.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameStateManager.h"
#include "core/CurrencyManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/CameraOverview.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/BoostButton.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

constexpr int kSoundBack = 3;

// General number form: whole values without decimals ("240", "1000000"),
// others to at most 7 significant digits ("2.5", and 0.3 + 0.6 reads "0.9",
// not the float's "0.90000004").
std::string NumberText(float value) {
    // 240 takes this branch, while 2.5 fails the trunc test and gets the general form. Whole
    // values from 1e15 up also go there, which keeps them short as an exponent, and so do NaN and
    // infinity.
    if (std::isfinite(value) && std::fabs(value) < 1e15f && value == std::trunc(value))
        return fmt::format("{:.0f}", double(value));
    return fmt::format("{:.7g}", value);
}

}  // namespace

// Only an empty slot is filled, so a second display does not replace the first. The controller's
// instance must already be set by now, or nothing is registered.
void UIMain::Awake() {
    // Popups reach the display through the registry (OnOffUIMachine), effects its fly targets.
    if (UIController::instance && !UIController::instance->UIMain) UIController::instance->UIMain = this;
}

// Each registration has its counterpart in OnDisable. A handler added to one list must be added to
// the other, or the bus would go on calling a disabled display.
void UIMain::OnEnable() {
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener<EventID::OnChangeGold>(this, &UIMain::OnChangeGold);
    bus.RegisterListener<EventID::OnChangeGem>(this, &UIMain::OnChangeGem);
    bus.RegisterListener<EventID::OnChangeExp>(this, &UIMain::OnChangeExp);
    bus.RegisterListener<EventID::OnChangeMainUI>(this, &UIMain::OnChangeMainUI);
    bus.RegisterListener<EventID::OnChangeProduct>(this, &UIMain::OnChangeProduct);
    bus.RegisterListener<EventID::OnChangeTutorial>(this, &UIMain::OnChangeTutorial);
    bus.RegisterListener<EventID::OnShowLoading>(this, &UIMain::OnShowLoading);
    bus.RegisterListener<EventID::OnAnimationEndLoading>(this, &UIMain::OnAnimationEndLoading);
    bus.RegisterListener<EventID::OnCustomerChange>(this, &UIMain::OnCustomerChange);
    bus.RegisterListener<EventID::OnLevelUp>(this, &UIMain::OnLevelUp);

    Bind(buttonDeco, &UIMain::btnDeco);
    Bind(buttonZoom, &UIMain::BtnZoom);
    Bind(buttonBackFarm, &UIMain::BackToFarm);
    Bind(buttonTestExp, &UIMain::TestExp);
    Bind(buttonTestGold, &UIMain::TestGold);
    Bind(buttonTestGem, &UIMain::TestGem);
    if (tb::Button* storage = buttonStorage.Get()) {
        // The badge asks the player to look at the storage; a visit answers it.
        bound_.emplace_back(buttonStorage, storage->onClick.Add([this] {
            if (tb::GameObject* badge = iconNotiStorage.Get()) badge->SetActive(false);
        }));
    }
}

void UIMain::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeGold>(this, &UIMain::OnChangeGold);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeGem>(this, &UIMain::OnChangeGem);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeExp>(this, &UIMain::OnChangeExp);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeMainUI>(this, &UIMain::OnChangeMainUI);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeProduct>(this, &UIMain::OnChangeProduct);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeTutorial>(this, &UIMain::OnChangeTutorial);
    EventDispatcherExtension::RemoveListener<EventID::OnShowLoading>(this, &UIMain::OnShowLoading);
    EventDispatcherExtension::RemoveListener<EventID::OnAnimationEndLoading>(this, &UIMain::OnAnimationEndLoading);
    EventDispatcherExtension::RemoveListener<EventID::OnCustomerChange>(this, &UIMain::OnCustomerChange);
    EventDispatcherExtension::RemoveListener<EventID::OnLevelUp>(this, &UIMain::OnLevelUp);
    Unbind();
}

void UIMain::Start() {
    popup = gameObject().GetComponent<BaseUI>();
    dataManager = DataManager::instance;
    // Draws the saved values straight away instead of waiting for the first event.
    OnChangeGold();
    OnChangeGem();
    // Draws level, bar and text only: a surplus kept from the last gain is
    // settled once the farm has loaded, when its level-up popup exists to pay
    // and announce the level.
    if (DataManager* data = Data()) {
        const int level = PlayerPrefSave::LevelCurrent();
        DrawExperience(level, PlayerPrefSave::ExpCurrent(), data->LevelRecord(level).expNeed);
    }
    OnCustomerChange();
    ShowAutoHarvest();
    if (tb::GameObject* tests = testButtons.Get()) {
        DataManager* data = Data();
        // Without a catalogue the test group is hidden too.
        tests->SetActive(data && data->testDataa);
    }
}

void UIMain::OnDestroy() {
    // The slot is cleared only if it still points here, so the end of a duplicate leaves the
    // registered display in place.
    if (UIController::instance && UIController::instance->UIMain.Get() == this) UIController::instance->UIMain.Reset();
}

// Each widget handle passes through the map so that the copy acts on its own widgets and not on
// the source's. A new widget field or group needs adding here as well.
void UIMain::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    for (auto* t : {&txtGold, &txtGem, &txtLevel, &txtExpLevel, &txtCustomer}) map.Remap(*t);
    map.Remap(imgFillLevel);
    for (auto* o : {&storeHouse, &iconExp, &iconGem, &iconGold, &iconNotiStorage, &iconNotiDeco, &autoHarvest,
                    &testButtons})
        map.Remap(*o);
    for (auto* list : {&AllButtonUI, &UIDecor, &UIFarm, &OffUIMachine, &AllUITutorial})
        for (auto& o : *list) map.Remap(o);
    for (auto* b : {&buttonDeco, &buttonZoom, &buttonBackFarm, &buttonTestExp, &buttonTestGold, &buttonTestGem,
                    &buttonStorage})
        map.Remap(*b);
    bound_.clear();  // the copy binds its own buttons when it is enabled
}

void UIMain::Bind(const tb::Handle<tb::Button>& button, void (UIMain::*action)()) {
    // The id returned by Add is kept beside the button's handle so that Unbind can remove exactly
    // this callback. A button that was not wired is skipped.
    if (tb::Button* b = button.Get()) bound_.emplace_back(button, b->onClick.Add([this, action] { (this->*action)(); }));
}

void UIMain::Unbind() {
    // A button destroyed in the meantime gives null and is skipped. Emptying the list afterwards
    // keeps old ids from being removed a second time after the next enable.
    for (auto& [button, id] : bound_)
        if (tb::Button* b = button.Get()) b->onClick.Remove(id);
    bound_.clear();
}

void UIMain::SetShown(tb::GameObject& object, bool active) {
    // A boost button resting after its boost comes back by itself when the rest is over.
    if (active)
        if (const BoostButton* boost = object.GetComponent<BoostButton>(); boost && boost->IsResting()) return;
    // Hiding goes through whether the button rests or not; only showing is held back.
    object.SetActive(active);
}

void UIMain::SetActiveAll(const std::vector<tb::Handle<tb::GameObject>>& objects, bool active) {
    for (const auto& handle : objects)
        if (tb::GameObject* o = handle.Get()) SetShown(*o, active);
}

// ---- Balances and counters ---------------------------------------------------

void UIMain::OnChangeGold() {
    if (tb::Text* t = txtGold.Get()) t->text = CurrencyManager::Convert(PlayerPrefSave::Gold());
}

void UIMain::OnChangeGem() {
    if (tb::Text* t = txtGem.Get()) t->text = CurrencyManager::Convert(PlayerPrefSave::Gem());
}

void UIMain::OnCustomerChange() {
    if (tb::Text* t = txtCustomer.Get()) t->text = std::to_string(PlayerPrefSave::AllCutsomers());
}

void UIMain::OnChangeProduct() {
    // The event carries no amount, so the badge lights for a drop in stock as well as for a gain.
    if (tb::GameObject* badge = iconNotiStorage.Get()) badge->SetActive(true);
}

// ---- Experience ----------------------------------------------------------------

DataManager* UIMain::Data() const {
    // The handle is empty until Start has run, yet handlers are registered from OnEnable on; an
    // event in between is served by the instance.
    DataManager* data = dataManager.Get();
    return data ? data : DataManager::instance;
}

void UIMain::OnChangeExp(float gain) {
    DataManager* data = Data();
    if (!data) {
        tb::Log::Warn("UIMain: no catalogue, experience gain {} not credited", gain);
        return;
    }
    // With 80 saved, a need of 100 and a gain of 50, the sum 130 reaches the need: the next level
    // is saved with 30 left, and the bar is drawn against the new level's need. Reaching the need
    // exactly also counts and leaves 0. A gain of 0 runs the same test, which is how a saved
    // surplus gets settled.
    int level = PlayerPrefSave::LevelCurrent();
    float need = data->LevelRecord(level).expNeed;
    float exp = PlayerPrefSave::ExpCurrent() + gain;
    bool levelUp = false;
    // One level per gain at most: a surplus past the next need waits for the next gain.
    if (need <= exp) {
        exp -= need;
        level += 1;
        need = data->LevelRecord(level).expNeed;
        PlayerPrefSave::SetLevelCurrent(level);
        levelUp = true;
    }
    // Level and experience are both saved before the post, because this display's own OnLevelUp
    // handler reads the level back from the save.
    PlayerPrefSave::SetExpCurrent(exp);
    // Drawn before the post, so a listener that changes experience again
    // is not overwritten by this older picture.
    DrawExperience(level, exp, need);
    if (levelUp) EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
}

void UIMain::DrawExperience(int level, float exp, float need) {
    // 30 of 120 gives 0.25. A surplus of 150 of 120 gives 1.25 here and a full bar, while the text
    // still reads 150/120. A need of 0 or less counts as full, which avoids the division.
    expFill = need > 0.0f ? exp / need : 1.0f;
    if (tb::Image* fill = imgFillLevel.Get()) fill->fillAmount = std::clamp(expFill, 0.0f, 1.0f);
    if (tb::Text* t = txtExpLevel.Get()) t->text = NumberText(exp) + "/" + NumberText(need);
    if (tb::Text* t = txtLevel.Get()) t->text = std::to_string(level);
}

void UIMain::OnLevelUp() { ShowAutoHarvest(); }

void UIMain::ShowAutoHarvest() {
    // Level 5 hides the button and level 6 shows it, unless its boost is resting.
    if (tb::GameObject* button = autoHarvest.Get())
        SetShown(*button, PlayerPrefSave::LevelCurrent() > kAutoHarvestAfterLevel);
}

// ---- Groups ----------------------------------------------------------------------

void UIMain::OnChangeMainUI(bool isShow) {
    BaseUI* p = popup.Get();
    if (!p) return;
    if (isShow) {
        p->ShowPopup(true);
    } else {
        p->HidePopup(true);
    }
}

void UIMain::OnShowLoading(const MessageUILoading& message) {
    // The finish message is ignored here: buttons return in OnAnimationEndLoading, after the
    // loading popup has been closed, so they do not appear while the bar is still counting.
    if (message.isShow) SetActiveAll(AllButtonUI, false);
}

void UIMain::OnAnimationEndLoading() {
    // AllButtonUI is not shown again as a whole. A button hidden at the start of the load returns
    // here only if it is also listed in a group shown for the state reached, and any other state
    // shows nothing.
    const GameState state = GameStateManager::CurrentState();
    if (state == GameState::SceneFarm) {
        SetActiveAll(UIFarm, true);
        // Runs after the farm group is shown, so a button listed in both groups ends up hidden
        // while the tutorial lasts.
        OnChangeTutorial();
        OnChangeExp(0.0f);  // settles a level reached before the farm was there to announce it
    } else if (state == GameState::SceneDecorRoom) {
        SetActiveAll(UIDecor, true);
    }
}

void UIMain::OnChangeTutorial() {
    // Mission 8 still hides the groups; mission 9 is the first to show them.
    SetActiveAll(AllUITutorial, PlayerPrefSave::IdMissionCurrent() > kTutorialLastMission);
}

void UIMain::OnOffUIMachine(bool isStatus) {
    // The first missions walk the player through these popups with the buttons in view.
    if (PlayerPrefSave::IdMissionCurrent() < kMachineUIFirstMission) return;
    // True brings the group back and false hides it, so the popup that hid the buttons must call
    // again with true when it closes.
    SetActiveAll(OffUIMachine, isStatus);
}

// ---- Buttons -----------------------------------------------------------------------

void UIMain::btnDeco() {
    MessageUIAction closePanel;
    closePanel.isShow = false;
    // Posted before the scene change is requested, so the panel is told to close ahead of the
    // move.
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(closePanel);
    GameStateManager::SceneDecoRoom(nullptr);
    AnalyticManager::LogEventOpen_Decor();
}

void UIMain::BackToFarm() {
    GameStateManager::SceneFarm(nullptr);
    AnalyticManager::LogEventClose_Decor();
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundBack);
}

void UIMain::BtnZoom() {
    // Without a camera overview the press moves nothing but is still logged.
    if (CameraOverview::instance) CameraOverview::instance->ZoomCamera();
    AnalyticManager::LogEventButton_Zoom();
}

void UIMain::TestExp() {
    DataManager* data = Data();
    // The flag is tested again although the group is hidden without it, since these operations are
    // public and can be called without the buttons.
    if (!data || !data->testDataa) return;
    // Half the current need per press: from 0 of 100 the first press gives 50, and the second
    // reaches 100 and raises the level.
    OnChangeExp(data->LevelRecord(PlayerPrefSave::LevelCurrent()).expNeed / 2.0f);
}

void UIMain::TestGold() {
    DataManager* data = Data();
    if (!data || !data->testDataa || !UIController::instance) return;
    // Going through the controller saves the balance and posts the event that redraws the label,
    // so nothing is drawn here.
    UIController::instance->ChangeGold(kTestGold);
}

void UIMain::TestGem() {
    DataManager* data = Data();
    if (!data || !data->testDataa || !UIController::instance) return;
    UIController::instance->ChangeGem(kTestGem);
}
