// One row of the machine popup: a production line of the machine shown.
// A line above the player's level shows its locked view (the product's
// icon and the level it opens at); otherwise the product, its materials
// (stock / need, coloured enough or not enough) and, by the line's status,
// the produce button, the waiting mark, the run in production (a fill with
// the time left, and the gem finish, once per run) or the collect button
// with the completion mark. The row refreshes itself every 0.1 s while it
// is active.
#pragma once
#include <glm/vec4.hpp>

#include <vector>

#include "farm/StatusMachine.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class BaseUI;
class MachineController;
struct ListProduce;

namespace tb {
class Button;
class Image;
class Text;
class UiLayoutLoader;
}  // namespace tb

class ItemUIMachine : public tb::Component {
    TB_COMPONENT(ItemUIMachine)
public:
    static constexpr double kRefreshSeconds = 0.1;
    static constexpr int kSoundClick = 2;
    // The in-production fill measures against the tutorial's 2 s run while
    // IdMissionCurrent is below this mission, and against the catalogue time after.
    static constexpr int kFillTutorialMission = 5;
    static constexpr float kFillTutorialSeconds = 2.0f;

    tb::Handle<tb::GameObject> objLock, objUnlock;
    tb::Handle<tb::Image> iconProduct, iconProductLock, iconComplete;
    tb::Handle<tb::Text> txtProduct, txtInfoUnlock;
    // Material entries: an icon image as first child, a count label as second.
    std::vector<tb::Handle<tb::GameObject>> listItemMaterial;
    // btnInProduce: a filled image as first child, a time label as second;
    // btnUseGem: its price label as first child.
    tb::Handle<tb::Button> btnProduce, btnInProduce, btnWait, btnHarvest, btnUseGem;
    glm::vec4 colorEnough{0.310f, 0.541f, 0.231f, 1.0f};
    glm::vec4 colorNotEnough{0.851f, 0.396f, 0.294f, 1.0f};
    int idNumber = 0;                        // the line index
    tb::Handle<MachineController> machine;   // the machine shown
    StatusMachine tempStatus = StatusMachine::none;  // the status at the last refresh
    int gemReduce = 1;                       // gem price of finishing the run, as last computed
    bool useGem = false;                     // the gem button was pressed during this run
    tb::Handle<BaseUI> popupMachine;         // the machine popup

    // The line shown (null when the machine is gone).
    ListProduce* item() const;
    void SetInfo(int idNumber, MachineController& machine);
    void UpdateInfo();
    // Stops the refresh (the popup closed).
    void StopRefresh() { refresh_.Dispose(); }

    // The gem price of finishing a run with `seconds` left: one per 20 s, 1 ... 1000.
    static int GemReduceFor(float seconds);
    // The in-production fill: the share of the run still to go.
    static float FillFor(float timeCD, float timeProduce, int idMissionCurrent);

    void OnCloned(const tb::CloneMap& map) override;
    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void Produce();
    void Collect();
    void UseGem();
    void ClearHandlers();
    void HideButtons();
    tb::Subscription refresh_;
    int produceHandler_ = 0, harvestHandler_ = 0, gemHandler_ = 0;
    tb::Handle<tb::Button> boundProduce_, boundHarvest_, boundGem_;
};
