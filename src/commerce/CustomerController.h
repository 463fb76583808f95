// One walking customer, reused through the pool. A five-state machine:
// the wish is formed (DistributionOder), the customer walks to its waiting
// spot at the counter (Move), waits there with a bubble showing the wish
// against the stock (WaitOder), pays (Pay) and walks out to its exit point
// (GoHome), where it goes back to the pool. Refusal or running out of
// patience sends it home unpaid. Customers are never saved: a new run
// starts with none.
#pragma once
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

#include "commerce/Oder.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

class CustomerBubble;
class DataManager;
struct Catalogue;

namespace tb {
class Animator;
class Collider;
class NavMeshAgent;
class Random;
}  // namespace tb

enum class StatusCustomer { DistributionOder = 0, Move = 1, WaitOder = 2, Pay = 3, GoHome = 4 };

class CustomerController : public tb::Component {
    TB_COMPONENT(CustomerController)
public:
    static constexpr float kAnimSpeed = 1.3f;
    static constexpr float kPatiencePerLine = 180.0f;
    static constexpr float kArriveDistance = 1.0f;   // metres from the spot or the exit
    static constexpr float kGoldFactor = 1.5f;       // gold paid per unit, times the price
    static constexpr float kExpFactor = 0.5f;        // experience per unit, times the product's
    static constexpr int kMaxCountNeed = 1000;
    static constexpr int kTutorialProduct = 8;       // eggs
    static constexpr int kTutorialCount = 2;
    static constexpr int kTutorialMissionEnd = 8;    // missions below this are the tutorial
    static constexpr int kMissionCustomer = 7;
    static constexpr int kSoundPaid = 29;
    static constexpr int kSoundShort = 2;
    static constexpr float kEffectLift = 10.0f * 0.4f;  // ten farm units over the customer
    // Seconds a walk may go on with no path left before the customer is
    // taken to have arrived as near as the ground allows.
    static constexpr float kStuckSeconds = 1.0f;

    tb::Handle<tb::NavMeshAgent> agent;
    tb::Handle<tb::Animator> anim;
    StatusCustomer currentStatusCustomer = StatusCustomer::DistributionOder;
    StatusCustomer lastStatusCustomer = StatusCustomer::DistributionOder;
    Oder oder;
    tb::Handle<DataManager> dataManager;
    std::vector<int> productUnlocked;        // candidate ids while the wish is formed
    tb::Handle<tb::GameObject> targetSpawn;  // the exit point
    tb::Handle<tb::GameObject> targetWait;   // the waiting spot
    float TimeWait = 0.0f;
    tb::Subscription disposable;             // the patience timer
    std::string nameChar;
    tb::Handle<tb::GameObject> objNotiComplete;  // bubble part: the whole wish is covered
    tb::Handle<tb::GameObject> objListMaterial;  // bubble part: one row per wish line
    bool completeOder = false;
    float tempX = 30.0f;                     // wish window in seconds: 30, 60 or 120
    glm::vec4 colorNotEnough{0.851f, 0.396f, 0.294f, 1.0f};
    glm::vec4 colorEnough{0.310f, 0.541f, 0.231f, 1.0f};
    float timeTemp = 0.0f;                   // game time of the last idle gesture
    float timeDelay = 3.0f;
    tb::Handle<tb::GameObject> bubbleAnchor; // the point over the head the bubble floats at
    bool playerInZone = false;               // the avatar stands in the customer's zone

    void InitCustomer(tb::GameObject& exitPoint, tb::GameObject& waitingSpot, int counter);
    void ChangeStatusCustomer(StatusCustomer s);
    // The counter's actions. Each acts only while the customer waits, so a
    // button bound to a customer who has meanwhile left does nothing.
    void SellProduct();
    void Refuse();
    void ClosePopup();
    // Every line of the wish is covered by the stock held now.
    bool StockCoversWish() const;

    // Units a customer asks for: ceil(r x window x quantity / unscaled time),
    // capped at 1000 and at least 1.
    static int CountNeedFor(float r, float window, int quantity, float timeProduce, float configTime);
    // Experience paid: rounded to the nearest whole number, halves to even.
    static float RoundExp(double raw);
    // The wish for this level and mission, drawn with `random`.
    static Oder FormWish(const Catalogue& catalogue, int level, int mission, float window, float configTime,
                         tb::Random& random);
    // The state's name as the automation reports it.
    static const char* StatusName(StatusCustomer s);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void OnChangeProduct();
    void ViewCameraFollowName(const std::string& name);
    void DistributionOder();
    void Pay();
    void OutOfPatience();
    void HideBubbles();
    void ShowWaitingBubble();
    void RefreshLines();
    void EnsureBubble();
    void SteerAcceleration();
    bool IsAvatarBody(tb::Collider& other) const;
    void Effect(int id);
    tb::Handle<CustomerBubble> bubble_;
    float stuckFor_ = 0.0f;
};
