/*
 * Connects the buttons of the settings popup to the stored player options. Start adds the click
 * handlers and then draws each switch, the language row and the size from what is stored, so the
 * handles have to be linked before it runs. A click on an option stores the new value first and
 * then redraws; the component keeps no copy of its own. Music and sound are passed on by direct
 * calls, the layout, colour marks and size by one shared event, and the language through
 * LanguageManager.
 */
#include "ui/UISetting.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/RainSound.h"

namespace {

// Label looks of a language button: white outlined on the chosen one.
constexpr glm::vec4 kLabelOnColour{0.984f, 0.969f, 0.937f, 1.0f};   // #fbf7ef
// Each channel is the hex byte divided by 255: 0x3a is 58, and 58 / 255 = 0.227.
constexpr glm::vec4 kLabelOffColour{0.227f, 0.180f, 0.157f, 1.0f};  // #3a2e28

// An empty handle is skipped, so a layout may leave a button out. The id that Add returns is not
// kept, so these handlers are not taken off again here.
void Bind(const tb::Handle<tb::Button>& button, std::function<void()> fn) {
    if (tb::Button* b = button.Get()) b->onClick.Add(std::move(fn));
}

}  // namespace

void UISetting::Start() {
    Bind(btnMusic, [this] { ChangeMusic(); });
    Bind(btnSound, [this] { ChangeSound(); });
    Bind(btnVibration, [this] { ChangeVibration(); });
    Bind(btnQuit, [this] { QuitGame(); });
    // `i` is captured by value, so each button keeps its own column; button 1 asks for
    // LanguageColumn(1).
    for (int i = 0; i < 3; ++i) Bind(btnLanguage[size_t(i)], [this, i] { ChangeLanguage(LanguageColumn(i)); });
    Bind(btnClose, [this] { Close(); });
    Bind(btnLeftHanded, [this] { ChangeLeftHanded(); });
    Bind(btnColorBlind, [this] { ChangeColorBlind(); });
    Bind(btnSmaller, [this] { ChangeScale(-1); });
    Bind(btnLarger, [this] { ChangeScale(1); });

    ShowSwitch(objMusic, PlayerPrefSave::Music() == kMusicOn);
    ShowSwitch(objSound, PlayerPrefSave::Sound() == kSoundOn);
    ShowSwitch(objVibration, PlayerPrefSave::Vibration() == kVibrationOn);
    ShowSwitch(objLeftHanded, PlayerPrefSave::LeftHanded());
    ShowSwitch(objColorBlind, PlayerPrefSave::ColorBlind());
    ShowLanguage();
    ShowScale();
}

void UISetting::OnCloned(const tb::CloneMap& map) {
    // The list holds pointers so that Remap changes the members themselves. A handle added to the
    // class needs its place in this method too.
    for (auto* b : {&btnMusic, &btnSound, &btnVibration, &btnQuit, &btnClose, &btnLeftHanded, &btnColorBlind,
                    &btnSmaller, &btnLarger})
        map.Remap(*b);
    map.Remap(txtScale);
    for (auto& b : btnLanguage) map.Remap(b);
    for (auto* looks : {&objMusic, &objSound, &objVibration, &objLeftHanded, &objColorBlind})
        for (auto& o : *looks) map.Remap(o);
}

void UISetting::ShowSwitch(const std::array<tb::Handle<tb::GameObject>, 2>& looks, bool on) {
    if (tb::GameObject* off = looks[0].Get()) off->SetActive(!on);
    if (tb::GameObject* onLook = looks[1].Get()) onLook->SetActive(on);
}

void UISetting::ChangeMusic() {
    // Compared with the exact on value: a stored 0.25 counts as off, and the next click stores
    // 0.5.
    if (PlayerPrefSave::Music() != kMusicOn) {
        PlayerPrefSave::SetMusic(kMusicOn);
        ShowSwitch(objMusic, true);
    } else {
        PlayerPrefSave::SetMusic(0.0f);
        ShowSwitch(objMusic, false);
    }
    // No volume is passed along, so the new value must be stored before this call.
    if (AudioManager::instance) AudioManager::instance->OnChangeVolumeMusic();
}

void UISetting::ChangeSound() {
    RainSound* rain = engine().GetService<RainSound>();
    if (PlayerPrefSave::Sound() != kSoundOn) {
        PlayerPrefSave::SetSound(kSoundOn);
        ShowSwitch(objSound, true);
        if (rain) rain->StartRainSound();
    } else {
        PlayerPrefSave::SetSound(0.0f);
        ShowSwitch(objSound, false);
        if (rain) rain->StopRainSound();
    }
    if (AudioManager::instance) AudioManager::instance->OnChangeVolumeSound();
}

void UISetting::ChangeVibration() {
    if (PlayerPrefSave::Vibration() != kVibrationOn) {
        PlayerPrefSave::SetVibration(kVibrationOn);
        ShowSwitch(objVibration, true);
    } else {
        PlayerPrefSave::SetVibration(0.0f);
        ShowSwitch(objVibration, false);
    }
}

// Each option is saved at once and announced, so the farm screen, every
// canvas and every count redraw without a restart.
void UISetting::ChangeLeftHanded() {
    PlayerPrefSave::SetLeftHanded(!PlayerPrefSave::LeftHanded());
    ShowSwitch(objLeftHanded, PlayerPrefSave::LeftHanded());
    Observer::EventDispatcher::Instance().PostEvent<Observer::EventID::OnChangeOptions>();
}

void UISetting::ChangeColorBlind() {
    PlayerPrefSave::SetColorBlind(!PlayerPrefSave::ColorBlind());
    ShowSwitch(objColorBlind, PlayerPrefSave::ColorBlind());
    Observer::EventDispatcher::Instance().PostEvent<Observer::EventID::OnChangeOptions>();
}

void UISetting::ChangeScale(int steps) {
    const int before = PlayerPrefSave::UiScale();
    PlayerPrefSave::SetUiScale(before + steps * kScaleStep);
    ShowScale();
    // If the stored value did not move, no event goes out. From 100, one step up asks for 110.
    if (PlayerPrefSave::UiScale() != before)
        Observer::EventDispatcher::Instance().PostEvent<Observer::EventID::OnChangeOptions>();
}

void UISetting::ShowScale() {
    const int percent = PlayerPrefSave::UiScale();
    if (tb::Text* text = txtScale.Get()) text->text = std::to_string(percent) + "%";
    // Steps of 10 stop at the ends: at 90 the smaller button is disabled, at 130 the larger one.
    if (tb::Button* b = btnSmaller.Get()) b->interactable = percent > 90;
    if (tb::Button* b = btnLarger.Get()) b->interactable = percent < 130;
}

void UISetting::QuitGame() {
    // The timer is tied to this component until it is destroyed, so the captured `this` is still
    // valid when it fires.
    engine().scheduler().Timer(*this, tb::Until::Destroyed, kQuitDelay, [this] { engine().RequestQuit(); });
}

void UISetting::ChangeLanguage(LanguageColumn column) {
    if (LanguageManager* manager = LanguageManager::instance) {
        if (manager->CurrentLanguage() != column) manager->SetLanguage(column);
    }
    ShowLanguage();
}

void UISetting::ShowLanguage() {
    // Without a manager the row shows the saved language, and a click changes nothing.
    const LanguageColumn current =
        LanguageManager::instance ? LanguageManager::instance->CurrentLanguage() : LanguageManager::SavedLanguage();
    for (size_t i = 0; i < btnLanguage.size(); ++i) {
        tb::Button* button = btnLanguage[i].Get();
        if (!button) continue;
        // A column outside 0 to 2 matches no button, so none is shown as chosen.
        const bool chosen = size_t(current) == i;
        if (tb::GameObject* selected = button->gameObject().Find("Selected")) selected->SetActive(chosen);
        if (tb::GameObject* labelObject = button->gameObject().Find("Label")) {
            if (tb::Text* label = labelObject->GetComponent<tb::Text>()) {
                label->color = chosen ? kLabelOnColour : kLabelOffColour;
                label->outlineWidth = chosen ? 3.0f : 0.0f;
            }
        }
    }
}

void UISetting::Close() {
    if (BaseUI* popup = gameObject().GetComponent<BaseUI>()) popup->HidePopup(true);
}
