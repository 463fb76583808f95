// A crop field: a patch of tiles that grow one product together. The cycle
// is free -> every tile sown -> growing for the product's production time
// (2 s during the tutorial) -> ripe ("havest") -> every tile harvested,
// each giving one unit and its experience -> free. The avatar does the work
// tile by tile in the posture an action-panel button gives it; while the
// field grows the wait can be cut by watering every tile (gems) or by a
// rewarded video. While auto-harvest runs every field sows and harvests
// itself, one tile at a time.
//
// Saved under the field's map position: "statusField" (status name) and
// "TimeCooldown" (seconds left while growing); each tile saves its own crop.
#pragma once
#include <cstdint>
#include <vector>

#include "farm/BaseFarm.h"
#include "farm/StatusField.h"
#include "platform/scene/GameObject.h"

class DataManager;
class ItemOnField;
class PlayerController;
struct ItemProduct;

namespace tb {
class Image;
}

class FieldController : public BaseFarm {
    TB_COMPONENT(FieldController)
public:
    static constexpr const char* kStatusKey = "statusField";
    static constexpr const char* kTimeKey = "TimeCooldown";
    // Growth length while IdMissionCurrent <= 1 (the tutorial).
    static constexpr float kTutorialGrowSeconds = 2.0f;
    // Seconds between automatic steps.
    static constexpr float kAutoHarvestInterval = 0.5f;
    static constexpr float kAutoSeedInterval = 0.3f;
    // Language texts of the two shortfall notices.

    std::vector<tb::Handle<ItemOnField>> ListItemOnField;  // the tiles, in a fixed order
    StatusField currentStatus = StatusField::free;         // as built: the status of a never-saved field
    bool playerOnField = false;
    tb::Handle<tb::Image> imgTime;        // growth progress fill (0..1)
    tb::Handle<tb::GameObject> objTimer;  // shown while growing; carries imgTime
    bool watering = false;
    // The watering of the current growth is paid: leaving the zone and coming
    // back waters again without a second charge. Kept in memory only: a
    // restart shows the sprouts again, so the growth is offered afresh.
    bool wateringPaid = false;
    int32_t idProduct = 0;
    tb::Handle<DataManager> dataManager;  // taken when the field starts
    bool isTut = false;
    int32_t gemReduce = 1;
    float autoInterval = 0.3f;
    tb::Handle<tb::GameObject> timerAnchor;  // world point the growth timer floats over

    void ChangeItemOnField(StatusField s);
    void CheckChangeStatusGrow(bool needAnimation);
    void CheckChangeStatusFree(bool needAnimation);
    void CheckWaterAll();

    // Gems to finish a wait of `seconds` by watering: one per 20 s, 1 ... 1000.
    static int32_t GemReduceFor(float seconds);
    // The avatar's component, when the farm has one.
    static PlayerController* Player();
    // The crop's catalogue record (null without a catalogue).
    const ItemProduct* Product() const;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void UseGemWater();
    void ResumeWatering();
    void UseAdsHarvest();
    void LoadSaveGame();
    void BuildTimer();
    void StartSowing();
    void StartHarvesting();
    void StartGrowth(float seconds, float fillLength, bool loaded, bool needAnimation);
    void OnGrowthTick();
    void GrowthCompletePlay(bool needAnimation);
    void GrowthCompleteLoaded();
    void ShowTimer(bool shown);
    void PostSeedButton(bool needAnimation);
    void PostHarvestButton();
    void PostGrowingButtons();
    void Automatic();

    float fillLength_ = 1.0f;  // seconds the fill runs from 0 to 1
};
