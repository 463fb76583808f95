// A fruit tree: it grows for its fruit's production time, then it is ripe
// and shows its fruits. Harvesting is a small tapping game: the harvest
// button brings the camera close and opens the tap hint, every tap (the
// pointer, Space, a controller's A) shakes the tree, at most one fruit
// falls per half second, and one more tap once the tree is bare puts the
// fallen fruits into stock, pays the fruit's experience once and starts the
// next growth. A growing tree can be finished at once for gems or a
// rewarded video. While auto-harvest runs a ripe tree shakes itself empty,
// with no hint and no close-up.
//
// Saved under the tree's map position: "statusTree" (status name) and
// "timeGrow" (seconds of growth left). A harvest under way is not saved: the
// tree loads ripe with every fruit on it again.
#pragma once
#include <cstdint>
#include <vector>

#include "farm/BaseFarm.h"
#include "farm/StatusTree.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"

class DataManager;
struct ItemProduct;

namespace tb {
class Image;
}

class TreeController : public BaseFarm {
    TB_COMPONENT(TreeController)
public:
    static constexpr const char* kStatusKey = "statusTree";
    static constexpr const char* kTimeKey = "timeGrow";
    static constexpr int kSoundFruit = 20;
    // Seconds a shake leans, then comes back.
    static constexpr float kShakeSeconds = 0.3f;
    static constexpr float kShakeBackSeconds = 0.1f;
    // Seconds between two fruits flying into the stock.
    static constexpr double kEffectStep = 0.1;

    StatusTree statusTree = StatusTree::growing;
    int32_t idProduct = 0;
    tb::Handle<tb::GameObject> objShake;    // the part that shakes
    tb::Handle<tb::GameObject> objTimer;    // the growth pill (on the farm's canvas)
    tb::Handle<tb::Image> imgTimer;         // its fill
    tb::Handle<tb::GameObject> prefFruit;   // the falling fruit's template (pooled)
    tb::Handle<tb::GameObject> CameraView;  // the close-up view, live while active
    std::vector<tb::Handle<tb::GameObject>> listFruitOnTree;  // hanging fruits, in drop order
    std::vector<tb::Handle<tb::GameObject>> fruitTemp;        // fruits dropped in this harvest
    tb::Handle<DataManager> dataManager;
    bool isActionHarvest = false;
    float timeTap = 0.5f;   // least seconds between two dropped fruits
    double timeTemp = 0.0;  // game time of the last dropped fruit
    int idHarvest = 0;      // the next fruit to drop
    int32_t gemReduce = 1;
    bool playerOnField = false;
    bool isLeft = false;  // side of the next shake
    float rd = 0.0f;      // the last shake angle (degrees about the local Z axis)
    tb::Handle<tb::GameObject> timerAnchor;  // world point the growth pill floats over
    tb::Handle<tb::GameObject> readyMark;    // shown while ripe and not being harvested

    // Bound to the action panel's buttons.
    void ActionHarvest();
    void ReduceTimeByGem();
    void ReduceTimeByAds();
    // Starts a growth of `timeGrow` seconds.
    void GrowTree(float timeGrow);

    // The fruit's catalogue record (null without a catalogue).
    const ItemProduct* Product() const;
    float TimeProduce() const;
    // Fruits still hanging on the tree.
    int FruitsOnTree() const;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void LoadSaveGame();
    void BuildTimer();
    void Ripen();
    void OnGrowthTick();
    void StartHarvest(bool closeUp);
    void EndHarvest();
    void DropFruit();
    void Shake();
    bool TappedThisFrame() const;
    void ShowFruits(bool shown);
    void ShowTimer(bool shown);
    void SetCloseUp(bool live);
    void RefreshReadyMark();
    void PostGrowingButtons();
    void PostHarvestButton();
    void FinishGrowth();
    tb::Routine effectHarvest(std::vector<tb::Handle<tb::GameObject>> fruits);
};
