// The heads-up display: gold, gems, level with its experience bar, the
// served-customer counter, the storage badge and the button groups of the
// farm and of the decoration room. It also owns the experience rule: its
// OnChangeExp handler credits the gain and raises the level (at most one
// level per gain), posting OnLevelUp; a surplus kept from the last run is
// settled at the end of each farm load, once the level-up popup is there.
// Lives in the start scene's canvas.
#pragma once
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Button;
class Image;
class Text;
}  // namespace tb
class BaseUI;
class DataManager;
struct MessageUILoading;

class UIMain : public tb::Component {
    TB_COMPONENT(UIMain)
public:
    tb::Handle<BaseUI> popup;
    tb::Handle<DataManager> dataManager;
    tb::Handle<tb::Text> txtGold, txtGem;
    tb::Handle<tb::Text> txtLevel;
    tb::Handle<tb::Text> txtExpLevel;
    tb::Handle<tb::Image> imgFillLevel;
    // Fly targets of the effects: product icons, experience, gems, gold.
    tb::Handle<tb::GameObject> storeHouse;
    tb::Handle<tb::GameObject> iconExp, iconGem, iconGold;
    std::vector<tb::Handle<tb::GameObject>> AllButtonUI;    // hidden when a scene load starts
    std::vector<tb::Handle<tb::GameObject>> UIDecor;        // shown in the decoration room
    std::vector<tb::Handle<tb::GameObject>> UIFarm;         // shown on the farm
    std::vector<tb::Handle<tb::GameObject>> OffUIMachine;   // hidden while a facility popup is open
    std::vector<tb::Handle<tb::GameObject>> AllUITutorial;  // hidden until the tutorial is over
    tb::Handle<tb::GameObject> iconNotiStorage;
    tb::Handle<tb::GameObject> iconNotiDeco;
    tb::Handle<tb::Text> txtCustomer;
    tb::Handle<tb::GameObject> autoHarvest;  // shown from level 6

    // The computed experience bar fill (ExpCurrent / need). It can exceed 1
    // while a surplus waits for the next gain; the image shows it clamped.
    float expFill = 0.0f;

    // Wiring of the display's own buttons (set with the scene); each press
    // calls the operation of the same name below.
    tb::Handle<tb::Button> buttonDeco, buttonZoom, buttonBackFarm;
    tb::Handle<tb::Button> buttonTestExp, buttonTestGold, buttonTestGem;
    tb::Handle<tb::GameObject> testButtons;  // the test group, shown only with testDataa
    tb::Handle<tb::Button> buttonStorage;     // pressing it answers the storage badge

    static constexpr double kTestGold = 10000.0;
    static constexpr double kTestGem = 1000.0;
    static constexpr int kAutoHarvestAfterLevel = 5;  // the button shows above this level
    static constexpr int kTutorialLastMission = 8;    // tutorial groups show after this mission
    static constexpr int kMachineUIFirstMission = 5;  // OnOffUIMachine acts from this mission on

    void OnOffUIMachine(bool isStatus);
    void btnDeco();
    void BtnZoom();
    void TestExp();
    void TestGold();
    void TestGem();
    // The decoration room's way home: back to the farm.
    void BackToFarm();

    // Event handlers (registered while the display is active).
    void OnChangeGold();
    void OnChangeGem();
    void OnChangeExp(float gain);
    void OnChangeMainUI(bool isShow);
    void OnChangeProduct();
    void OnChangeTutorial();
    void OnShowLoading(const MessageUILoading& message);
    void OnAnimationEndLoading();
    void OnCustomerChange();
    void OnLevelUp();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    // The catalogue: the one taken at start, else the live data holder.
    DataManager* Data() const;
    // Shows or hides a display object; a resting boost button stays hidden.
    static void SetShown(tb::GameObject& object, bool active);
    static void SetActiveAll(const std::vector<tb::Handle<tb::GameObject>>& objects, bool active);
    void ShowAutoHarvest();
    void DrawExperience(int level, float exp, float need);
    void Bind(const tb::Handle<tb::Button>& button, void (UIMain::*action)());
    void Unbind();
    std::vector<std::pair<tb::Handle<tb::Button>, int>> bound_;
};
