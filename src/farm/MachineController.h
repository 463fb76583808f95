// A production machine: a fixed list of production lines, each turning
// materials from stock into one piece of a product. Pressing a line's
// produce button takes its materials at once and starts the run, or queues
// the line while another one runs; one run at a time, and when a run ends
// its product is laid out in front of the machine and the first queued line
// in list order starts. Collecting a finished line adds one piece to stock
// and grants experience. A running line can be finished at once for gems
// (the machine popup, UIMachine).
//
// Machines are the only facilities that catch up on time spent with the
// game closed: on start the run in progress and the queue behind it advance
// by the seconds since "TimeExit".
//
// Saved under the machine's map position: "statusProduct" + line index (the
// line's status name) and "TimeCooldown" (seconds left of the run going).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "farm/BaseFarm.h"
#include "farm/StatusMachine.h"
#include "platform/scene/GameObject.h"

class DataManager;
class GrowthTimer;
struct ItemProduct;

namespace tb {
class Animator;
class Collider;
class Image;
}  // namespace tb

// One material of a recipe: `totalNeed` pieces of product `id` per run.
struct ItemMaterial {
    int32_t id = 0;
    int32_t totalNeed = 1;
};

// One production line.
struct ListProduce {
    int32_t idProduct = 0;
    StatusMachine status = StatusMachine::none;
    float timeCD = 0.0f;  // seconds left of this line's run, for the display
    std::vector<ItemMaterial> itemMaterials;
    tb::Handle<tb::GameObject> objProduct;  // the laid-out product while `harvest`
};

class MachineController : public BaseFarm {
    TB_COMPONENT(MachineController)
public:
    static constexpr const char* kStatusKey = "statusProduct";
    static constexpr const char* kTimeKey = "TimeCooldown";
    // The zone opens this long after the machine first runs, with the catch-up.
    static constexpr double kLoadDelay = 1.5;
    // Runs last this long while IdMissionCurrent is below this mission (the tutorial).
    static constexpr float kTutorialRunSeconds = 2.0f;
    static constexpr int kTutorialRunMission = 6;
    // The mission whose collection pays a fixed experience and closes the popup.
    static constexpr int kCollectMission = 5;
    static constexpr float kCollectMissionExp = 65.0f;
    static constexpr int kMissionProduce = 4;
    static constexpr int kMissionCollect = 5;
    static constexpr int kSoundCollect = 8;

    int32_t IdNameMachine = 0;               // language text of the machine's name
    tb::Handle<tb::Animator> anim;           // "produce" / "idle"
    tb::Handle<tb::GameObject> objFx;        // shown while a run is going
    std::vector<ListProduce> listProduce;    // the lines
    int32_t idProduct = 2;                   // the catalogue entry whose exp every collection grants
    tb::Handle<tb::GameObject> objTimer;     // the timer display over the machine
    tb::Handle<tb::Image> imgTime;           // its fill: the elapsed share of the run
    bool isProducing = false;                // a run is going
    std::vector<tb::Handle<tb::GameObject>> listPosProduct;  // per line, where its product is laid out
    tb::Handle<DataManager> dataManager;     // taken when the machine first runs
    int32_t idProductMissing = 0;            // first short material of the last refused start
    int32_t totalProductMissing = 0;         // and how many pieces were missing
    tb::Handle<tb::Collider> collider;       // the machine's zone
    // Built by the prefab: per line, the template of its laid-out product
    // (handed out by the pool); the world point the timer floats over; the
    // mark shown over finished goods.
    std::vector<tb::Handle<tb::GameObject>> productTemplates;
    tb::Handle<tb::GameObject> timerAnchor;
    tb::Handle<tb::GameObject> objReady;

    // The produce button of line `idProduce`: takes the materials and starts
    // or queues the line; a short material posts OnBuyMoreProduct and takes nothing.
    void GetMaterialAndProduce(int idProduce);
    // The collect button of a finished line.
    void Harvest(int idProduce);
    // Ends the run going at the next tick.
    void UseGem();

    void StartProduce(int idProduce);
    void StartProduceOffline(int idProduce, float timeRemain);
    void AutoProduce();
    void SpawnProduct(int idProduce);
    void LoadSaveGame();

    // The product record of a line (null without a catalogue or for a bad line).
    const ItemProduct* ProductOf(int idProduce) const;
    // The line running now, or -1.
    int RunningLine() const;
    // The zone is open (the save has been read).
    bool IsLoaded() const { return loaded_; }

    void Start() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void RunCountdown(int idProduce, float length, float startTimeCD);
    void OnRunTick(int idProduce);
    void OnRunComplete(int idProduce);
    void SetWorking(bool working);
    void SaveStatus(int idProduce);
    void BuildTimer();
    void RefreshReady();
    bool ValidLine(int idProduce) const { return idProduce >= 0 && size_t(idProduce) < listProduce.size(); }
    const DataManager* Data() const;

    bool loaded_ = false;
};
