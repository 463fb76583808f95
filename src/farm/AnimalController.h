// An animal pen: hungry (the animals doze) -> fed a fixed number of pieces
// of its food from stock -> growing for its product's production time
// (2 s while the tutorial runs, mission below 4), the animals wandering ->
// harvest: the product's pieces lie on the ground -> collected into stock
// with the product's experience once -> hungry again. While it grows the
// wait can be finished at once for gems or by a rewarded video. With too
// little food the pen asks the restock offer (OnBuyMoreProduct), which feeds
// the pen once the food is bought.
//
// Saved under the pen's map position: "statusAnimal" (status name) and
// "TimeCooldown" (seconds left while growing). Time away does not count:
// a growing pen resumes from the seconds saved at its last tick.
#pragma once
#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "farm/BaseFarm.h"
#include "farm/StatusAnimal.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"

class AnimalAutoMove;
class DataManager;
class ProjectedText;
struct ItemProduct;

namespace tb {
class Collider;
class Image;
}  // namespace tb

class AnimalController : public BaseFarm {
    TB_COMPONENT(AnimalController)
public:
    static constexpr const char* kStatusKey = "statusAnimal";
    static constexpr const char* kTimeKey = "TimeCooldown";
    // The wait while the tutorial runs (IdMissionCurrent below 4).
    static constexpr float kTutorialSeconds = 2.0f;
    static constexpr int kTutorialMissionEnd = 4;
    // The mission during which feeding shows the finish-now buttons at once.
    static constexpr int kFeedMission = 2;
    static constexpr int kCollectMission = 3;
    static constexpr double kZoneDelay = 1.5;     // the zone wakes this long after the pen first runs
    static constexpr double kFeedOfferDelay = 0.5;  // after a collection
    static constexpr double kPieceStep = 0.1;     // between two pieces flying to the stock
    static constexpr int kSoundCollect = 20;
    static constexpr float kFeedFxLift = 5.0f;
    static constexpr float kPieceScale = 2.0f;

    int32_t idFood = 0;
    int32_t foodNeed = 3;
    int32_t idProduct = 1;
    int32_t Quantity = 1;  // from the catalogue when the pen first runs
    StatusAnimal status = StatusAnimal::hungry;
    std::string iconHarvest;               // collect and finish-now buttons; empty: the product's icon
    tb::Handle<tb::GameObject> objTimer;   // the timer pill, shown while growing
    tb::Handle<tb::Image> imgTime;         // its fill
    tb::Handle<tb::GameObject> timerAnchor;  // world point the pill floats over
    tb::Handle<tb::GameObject> posProduct;   // the middle of where pieces are laid out
    tb::Handle<tb::GameObject> productTemplate;  // one piece, copied through the pool (made on start)
    glm::vec2 spread{2.5f, 2.5f};          // pieces lie within +-spread of posProduct (x, z)
    tb::Handle<ProjectedText> readyMark;   // over the laid-out pieces
    std::vector<tb::Handle<AnimalAutoMove>> listAnimal;
    bool playerOnField = false;
    tb::Handle<DataManager> dataManager;
    std::vector<tb::Handle<tb::GameObject>> listProductHarvest;
    int32_t gemReduce = 1;
    tb::Handle<tb::Collider> collider;  // the pen's zone
    // The pen's voice on the avatar's arrival: one of `soundCount` clips
    // from `sound` on (-1: silent). Data of the layout.
    int sound = -1;
    int soundCount = 1;

    void FeedAnimal();
    void HarvestAnimal();
    void ReduceTimeAnimalByGem();
    void ReduceTimeByAds();

    void ChangeStatusAnimal(StatusAnimal s);
    void SpawnProductObject();
    void LoadSaveGame();
    void Delay();

    // Gems to finish a wait of `seconds`: one per started 20 s, 1 ... 1000.
    static int32_t GemReduceFor(float seconds);
    // The wait a feeding starts now: 2 s in the tutorial, else the product's time.
    float WaitLength() const;
    const ItemProduct* Product() const;
    const ItemProduct* Food() const;

    void Start() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void BuildTimer();
    void BuildProductTemplate();
    void StartGrowth(float seconds, bool withSound);
    void OnGrowthTick();
    void GrowthComplete(bool withSound);
    void PlayPenSound();
    void PostFeedOffer();
    void PostCollectOffer();
    void PostReduceButtons();
    void ShowTimer(bool shown);
    void ShowReady(bool shown);
    tb::Routine effectHarvest(std::vector<tb::Handle<tb::GameObject>> pieces);
};
