// The welcome-back popup. When a run starts at least five minutes after the
// game last went to the background or quit ("TimeExit"), it waits until the
// farm has loaded, the machines have caught up, the loading screen and any
// full-screen video after it are gone and no level-up popup shows, and then
// lists what is ready on the farm: finished machine runs (by machine),
// pens with their goods laid out, ripe trees, the map chest and the idle
// gems waiting in the decoration room, with the time away. "Go" glides the
// camera to the first listed facility; the close button or Escape closes it.
//
// It lives on the start scene's canvas, so it decides once per run: a trip
// to the decoration room and back does not bring it again. Not during the
// tutorial (it would cover the guidance), and not when nothing is ready.
#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
namespace tb {
class Button;
class Engine;
class Text;
class UiLayoutLoader;
}  // namespace tb

// One listed line: what kind of facility, its displayed name, how many are
// ready and the object the camera goes to.
struct WelcomeLine {
    std::string kind;  // "machine", "pen", "tree", "chest" or "idleGems"
    int idName = -1;   // language entry of the name
    std::string name;  // in the current language
    std::string icon;  // icon name
    int count = 0;     // products, pieces, fruits or gems waiting
    std::string path;  // the facility's object path ("" for the idle gems)
    tb::Handle<tb::GameObject> target;
};

class UIWelcomeBack : public tb::Component {
    TB_COMPONENT(UIWelcomeBack)
public:
    static constexpr int kMinAwaySeconds = 300;
    static constexpr int kFirstMissionAfterTutorial = 9;
    // After the loading screen ends, a full-screen video may take a frame
    // or two to come up; the popup waits this long before it looks.
    static constexpr double kSettleSeconds = 1.0;
    static constexpr double kCheckSeconds = 0.25;
    static constexpr int kMaxRows = 6;
    // A row's height and the gap between rows, as welcome_back.json lays them out.
    static constexpr float kRowHeight = 84.0f;
    static constexpr float kRowSpacing = 16.0f;

    tb::Handle<BaseUI> popup;                      // on the same object
    tb::Handle<tb::Text> txtAway;                  // "You were away 8h 3m"
    std::vector<tb::Handle<tb::GameObject>> rows;  // Row_0 … Row_5: Icon, Name, Count
    tb::Handle<tb::Button> btnGo;
    tb::Handle<tb::Button> btnClose;

    int awaySeconds = 0;             // measured when the farm first arrived in this run
    bool decided = false;            // this run's look has been taken
    std::vector<WelcomeLine> lines;  // what the popup lists (all, also past the rows shown)

    // What is ready on the loaded farm now, in the order the popup lists it.
    static std::vector<WelcomeLine> Gather(tb::Engine& engine);
    // Glides the camera to the first listed facility and closes the popup.
    void ButtonGo();
    bool IsShown() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void OnAnimationEndLoading();
    void OnChangeLaguage();
    void Check();
    void Fill();
    tb::Subscription check_;
    double arrivedAt_ = -1.0;  // game time the farm's loading screen ended
    int goHandler_ = 0, closeHandler_ = 0;
    tb::Handle<tb::Button> boundGo_, boundClose_;
};

// Loads the popup onto the start scene's canvas, right over the heads-up
// display (and the decoration shop, never open at the same time), so the
// settings, the notices and the loading screen cover it.
tb::GameObject& BuildWelcomeBack(tb::GameObject& canvas);
