// The settings popup: music, sound and vibration switches, each with an
// "off" and an "on" look, the language choice, the quit button and the
// close button. Every change is stored at once. The popup's show and hide
// are the BaseUI on the same object.
#pragma once
#include <array>

#include "core/data/Language.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
namespace tb {
class Button;
class Text;
}

class UISetting : public tb::Component {
    TB_COMPONENT(UISetting)
public:
    // The values each switch stores for "on"; any other stored value is off.
    static constexpr float kMusicOn = 0.5f;
    static constexpr float kSoundOn = 1.0f;
    static constexpr float kVibrationOn = 1.0f;
    static constexpr double kQuitDelay = 2.0;

    tb::Handle<tb::Button> btnMusic, btnSound, btnVibration, btnQuit;
    // Element 0 is the switch's "off" look, element 1 its "on" look.
    std::array<tb::Handle<tb::GameObject>, 2> objMusic, objSound, objVibration;
    // One button per language column (English, Vietnamese, Chinese); each
    // has a "Selected" child shown for the current one and a "Label" text.
    std::array<tb::Handle<tb::Button>, 3> btnLanguage;
    tb::Handle<tb::Button> btnClose;
    // Player options: the left-handed layout and the colour-blind marks
    // (switches like the three above), the interface size (smaller, larger
    // and its percentage).
    static constexpr int kScaleStep = 10;
    tb::Handle<tb::Button> btnLeftHanded, btnColorBlind, btnSmaller, btnLarger;
    std::array<tb::Handle<tb::GameObject>, 2> objLeftHanded, objColorBlind;
    tb::Handle<tb::Text> txtScale;

    void ChangeMusic();
    void ChangeSound();
    void ChangeVibration();
    void QuitGame();
    void ChangeLanguage(LanguageColumn column);
    void ChangeLeftHanded();
    void ChangeColorBlind();
    void ChangeScale(int steps);
    void Close();

    void Start() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    static void ShowSwitch(const std::array<tb::Handle<tb::GameObject>, 2>& looks, bool on);
    void ShowLanguage();
    void ShowScale();
};
