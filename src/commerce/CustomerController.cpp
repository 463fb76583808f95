/*
 * Runs one customer through a visit: it draws a wish, walks to a waiting spot, waits for a sale, a
 * refusal or the end of its patience, then walks to the exit and is switched off. Each change of
 * state goes through ChangeStatusCustomer, driven by Update for arrivals, by the patience timer
 * and by SellProduct and Refuse. FormWish fills the order, and RefreshLines compares it with the
 * saved stock to fill the bubble and set completeOder. InitCustomer must start every visit,
 * because it sets the targets and the window that the first state needs.
 */
#include "commerce/CustomerController.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "commerce/CustomerBubble.h"
#include "commerce/CustomerManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "core/RemoteConfigManager.h"
#include "core/data/ProductPick.h"
#include "effects/EffectManager.h"
#include "platform/anim/Animator.h"
#include "platform/base/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "player/CameraOverview.h"
#include "player/PlayerController.h"
#include "rewards/AdController.h"
#include "ui/AudioManager.h"
#include "ui/StockMark.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

constexpr const char* kPlayerTag = "MainPlayer";
constexpr const char* kFarmCanvas = "CanvasFarm";

// Like Show and ScaleTo below, this ignores an empty handle, so a customer without an animator or
// a bubble still goes through all its states.
void Trigger(const tb::Handle<tb::Animator>& anim, const char* name) {
    if (tb::Animator* a = anim.Get()) a->SetTrigger(name);
}

void Show(const tb::Handle<tb::GameObject>& part, bool shown) {
    if (tb::GameObject* g = part.Get()) g->SetActive(shown);
}

void ScaleTo(const tb::Handle<tb::GameObject>& part, float scale) {
    if (tb::GameObject* g = part.Get()) g->transform().SetLocalScale(glm::vec3(scale));
}

void PostMission() {
    EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(
        MessageMission{CustomerController::kMissionCustomer, 1});
}

}  // namespace

// ---- The wish -----------------------------------------------------------------

int CustomerController::CountNeedFor(float r, float window, int quantity, float timeProduce, float configTime) {
    // Dividing by the time scale means a larger configTime raises the count. With r 0.5, window
    // 60, quantity 2 and timeProduce 30, a scale of 1 gives 0.5 * 60 * 2 / 30 = 2 pieces, and a
    // scale of 2 gives 4.
    const double unscaled = double(timeProduce) / double(configTime);
    const double raw = std::ceil(double(r) * double(window) * double(quantity) / unscaled);
    // A product made in no time (or a broken time scale) asks for the most.
    if (std::isnan(raw)) return 1;
    // The clamp works on the double, before the cast, because converting an infinite or huge value
    // to int is undefined. A division by zero time thus ends at kMaxCountNeed.
    return int(std::clamp(raw, 1.0, double(kMaxCountNeed)));
}

float CustomerController::RoundExp(double raw) {
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return float(std::nearbyint(raw));
}

// Draws what the customer asks for and what it pays. Below kTutorialMissionEnd the wish is one
// fixed line and uses no random numbers; after that, each line picks among the products unlocked
// at this level.
Oder CustomerController::FormWish(const Catalogue& catalogue, int level, int mission, float window, float configTime,
                                  tb::Random& random) {
    Oder wish;
    double gold = 0.0, exp = 0.0;
    auto pay = [&](int id, int count) {
        // An id missing from the catalogue adds neither gold nor experience, though its line stays
        // in the wish.
        if (const ItemProduct* p = catalogue.Product(id)) {
            gold += double(p->price) * count * kGoldFactor;
            exp += double(p->exp) * count * kExpFactor;
        }
    };
    if (mission < kTutorialMissionEnd) {
        wish.ProductNeed.push_back({kTutorialProduct, 0, kTutorialCount});
        pay(kTutorialProduct, kTutorialCount);
    } else {
        std::vector<int> candidates = catalogue.UnlockedProducts(level);
        const int lines = random.Range(1, 2);
        for (int i = 0; i < lines; ++i) {
            // The factor is drawn before the product, so swapping these two draws would change the
            // wishes a given random sequence produces.
            const float r = random.Range(0.5f, 1.0f);
            const int id = PickWeightedProduct(catalogue.dataProduct, candidates, random);
            const ItemProduct* p = catalogue.Product(id);
            const int count = p ? CountNeedFor(r, window, p->Quantity, p->timeProduce, configTime) : 1;
            wish.ProductNeed.push_back({id, 0, count});
            pay(id, count);
        }
    }
    // Experience is summed over all lines and rounded once, so the fractions of single lines still
    // count. Halves go to the even number: 2.5 gives 2 and 3.5 gives 4. Gold keeps its fraction.
    wish.exp = RoundExp(exp);
    wish.gold = float(gold);
    return wish;
}

// Folds the five states into three words; the two states that pass at once share the word of the
// state they lead to.
const char* CustomerController::StatusName(StatusCustomer s) {
    switch (s) {
        case StatusCustomer::DistributionOder:
        case StatusCustomer::Move: return "walking";
        case StatusCustomer::WaitOder: return "waiting";
        case StatusCustomer::Pay:
        case StatusCustomer::GoHome: return "leaving";
    }
    return "walking";
}

// Reads the saved stock afresh on each call. A wish with no lines counts as covered.
bool CustomerController::StockCoversWish() const {
    for (const ItemOderNeed& line : oder.ProductNeed)
        if (PlayerPrefSave::GetTotalProduct(line.idProduct) < line.countNeed) return false;
    return true;
}

// ---- Life cycle ---------------------------------------------------------------

void CustomerController::Awake() {
    if (!agent) agent = gameObject().GetComponent<tb::NavMeshAgent>();
    if (!anim) anim = gameObject().GetComponent<tb::Animator>();
    if (tb::Animator* a = anim.Get()) a->speed = kAnimSpeed;
}

// The bubble handle is still empty the first time, since InitCustomer makes the bubble. On later
// visits the same bubble is switched back on.
void CustomerController::OnEnable() {
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener<EventID::OnChangeProduct>(this, &CustomerController::OnChangeProduct);
    bus.RegisterListener<EventID::ViewCameraFollowName>(this, &CustomerController::ViewCameraFollowName);
    if (CustomerBubble* b = bubble_.Get()) b->gameObject().SetActive(true);
}

void CustomerController::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeProduct>(this, &CustomerController::OnChangeProduct);
    EventDispatcherExtension::RemoveListener<EventID::ViewCameraFollowName>(this,
                                                                           &CustomerController::ViewCameraFollowName);
    // Everything tied to this visit is cleared here, because the same object may be sent out
    // again: the patience timer, the avatar flag and both bubble parts. With the parts hidden,
    // enabling the bubble later shows nothing until the customer waits.
    disposable.Dispose();
    playerInZone = false;
    HideBubbles();
    if (CustomerBubble* b = bubble_.Get()) b->gameObject().SetActive(false);
}

void CustomerController::OnDestroy() {
    // The bubble lives on the canvas: it goes with the customer.
    if (CustomerBubble* b = bubble_.Get()) engine().scenes().Destroy(b->gameObject());
}

// Points the copied handles at the copy's own parts. Without this, a copy would steer and animate
// the object it was cloned from.
void CustomerController::OnCloned(const tb::CloneMap& map) {
    map.Remap(agent);
    map.Remap(anim);
    map.Remap(bubbleAnchor);
    map.Remap(targetSpawn);
    map.Remap(targetWait);
    // Each copy draws its own bubble, made when it is first sent out.
    bubble_.Reset();
    // All three handles must be emptied together: EnsureBubble tests only bubble_, while the show
    // and fill methods use the other two.
    objListMaterial.Reset();
    objNotiComplete.Reset();
}

// Makes the bubble once and keeps it for later visits. It prefers the canvas named by kFarmCanvas
// and otherwise takes the first one the UI system lists. With no canvas at all it leaves the
// handles empty, and the next InitCustomer tries again.
void CustomerController::EnsureBubble() {
    if (bubble_) return;
    tb::GameObject* anchor = bubbleAnchor.Get();
    if (!anchor) anchor = &gameObject();
    tb::Canvas* canvas = nullptr;
    if (tb::GameObject* farmCanvas = gameObject().scene().FindRoot(kFarmCanvas))
        canvas = farmCanvas->GetComponent<tb::Canvas>();
    if (!canvas)
        if (const tb::UiSystem* ui = engine().GetService<tb::UiSystem>()) {
            const auto all = ui->Canvases();
            if (!all.empty()) canvas = all.front();
        }
    if (!canvas) return;
    // Over the joystick, under the action panel and the mission card.
    CustomerBubble& b = CustomerBubble::Create(*canvas, *anchor, 1);
    bubble_ = &b;
    objListMaterial = b.listMaterial;
    objNotiComplete = b.notiComplete;
}

// ---- States -------------------------------------------------------------------

void CustomerController::InitCustomer(tb::GameObject& exitPoint, tb::GameObject& waitingSpot, int counter) {
    targetSpawn = &exitPoint;
    targetWait = &waitingSpot;
    // This is the window that CountNeedFor multiplies by, so a higher counter means a bigger wish.
    // For r 0.5, quantity 1, timeProduce 15 and scale 1, counters 0, 1 and 2 ask for 1, 2 and 4
    // pieces.
    tempX = counter <= 0 ? 30.0f : counter == 1 ? 60.0f : 120.0f;
    // The bubble must exist before the state change, which fills its rows and sets off the walk
    // within the same call.
    EnsureBubble();
    ChangeStatusCustomer(StatusCustomer::DistributionOder);
    DataManager* data = dataManager.Get();
    if (!data) data = DataManager::instance;
    nameChar = data ? data->RandomName() : std::string();
}

// Enters a state and runs its entry actions, even when the customer is already in it;
// lastStatusCustomer changes only on a real change.
void CustomerController::ChangeStatusCustomer(StatusCustomer s) {
    const StatusCustomer was = currentStatusCustomer;
    if (s != currentStatusCustomer) {
        lastStatusCustomer = currentStatusCustomer;
        currentStatusCustomer = s;
    }
    stuckFor_ = 0.0f;
    // Leaving the queue with the counter open on this customer closes it,
    // so its buttons never act on someone who is walking away.
    if (was == StatusCustomer::WaitOder && s != StatusCustomer::WaitOder && playerInZone)
        EventDispatcher::Instance().PostEvent<EventID::OnHideUICustomer>(this);
    // DistributionOder and Pay call this method again from inside the switch. When such a call
    // returns, the customer is already in Move or GoHome, so code placed after the switch would
    // see the later state, not s.
    switch (s) {
        case StatusCustomer::DistributionOder:
            HideBubbles();
            DistributionOder();
            break;
        case StatusCustomer::Move:
            HideBubbles();
            Trigger(anim, "move");
            if (tb::NavMeshAgent* a = agent.Get()) {
                // Waiting at the spot turns this off, so each walk has to give the agent control
                // of the facing again.
                a->updateRotation = true;
                if (tb::GameObject* spot = targetWait.Get()) a->SetDestination(spot->transform().position());
            }
            break;
        case StatusCustomer::WaitOder: {
            Trigger(anim, "idle");
            timeTemp = float(engine().time().time());
            disposable.Dispose();
            // The timer holds a handle, not a raw pointer, so a callback that comes after the
            // customer is destroyed finds nothing and stops.
            tb::Handle<CustomerController> self(this);
            disposable = engine().scheduler().Timer(*this, tb::Until::Inactive, TimeWait, [self] {
                if (CustomerController* c = self.Get()) c->OutOfPatience();
            });
            ShowWaitingBubble();
            // The avatar already stands here: the counter opens as if it had just stepped up.
            if (playerInZone) {
                EventDispatcher::Instance().PostEvent<EventID::OnShowUICustomer>(this);
                // Scaling to zero hides the bubble while the counter is open and leaves the active
                // flags alone. A stock change can still swap list and mark underneath, and
                // ClosePopup brings back whichever is then current.
                ScaleTo(objListMaterial, 0.0f);
                ScaleTo(objNotiComplete, 0.0f);
            }
            break;
        }
        case StatusCustomer::Pay:
            HideBubbles();
            Pay();
            break;
        // No walk animation is triggered here: the caller has already chosen "movehappy" for a
        // sale or "movesad" for a refusal or lost patience.
        case StatusCustomer::GoHome:
            HideBubbles();
            if (tb::NavMeshAgent* a = agent.Get()) {
                a->updateRotation = true;
                if (tb::GameObject* exit = targetSpawn.Get()) a->SetDestination(exit->transform().position());
            }
            PostMission();
            break;
    }
}

// Forms the wish and moves straight on to the walk. Patience and completeOder are set before that,
// since both are read when waiting begins. Without a DataManager the order is empty and the
// patience is zero.
void CustomerController::DistributionOder() {
    DataManager* data = dataManager.Get();
    if (!data) data = DataManager::instance;
    if (data) {
        const float configTime = RemoteConfigManager::instance ? RemoteConfigManager::instance->Config_Time : 1.0f;
        oder = FormWish(*data, PlayerPrefSave::LevelCurrent(), PlayerPrefSave::IdMissionCurrent(), tempX, configTime,
                        engine().random());
    } else {
        oder = Oder{};
    }
    TimeWait = kPatiencePerLine * float(oder.ProductNeed.size());
    RefreshLines();
    ChangeStatusCustomer(StatusCustomer::Move);
}

void CustomerController::Pay() {
    // What is taken is exactly what was asked for, and the sale only gets
    // here once the stock held covers every line.
    if (UIController* ui = UIController::instance) {
        // The state is already Pay here, so a stock change announced during this loop may refresh
        // the rows but cannot bring the bubble back; OnChangeProduct shows it only while waiting.
        for (const ItemOderNeed& line : oder.ProductNeed) ui->ChangeProduct(line.idProduct, -line.countNeed);
        ui->ChangeGold(oder.gold);
    }
    EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(oder.exp);
    if (EffectManager* fx = EffectManager::instance) fx->SpawnIncomeTextUI(0, oder.gold, false);
    PostMission();
    Trigger(anim, "movehappy");
    ChangeStatusCustomer(StatusCustomer::GoHome);
    Effect(EffectManager::kFxPaid);
    // The total is saved before the event goes out, so listeners that read it get the new number.
    PlayerPrefSave::SetAllCutsomers(PlayerPrefSave::AllCutsomers() + 1);
    EventDispatcher::Instance().PostEvent<EventID::OnCustomerChange>();
    if (AdController* ads = AdController::Instance()) ads->ShowMidGameAd();
}

void CustomerController::OutOfPatience() {
    // Ignores a timer that fires after the customer has already been served or refused.
    if (currentStatusCustomer != StatusCustomer::WaitOder) return;
    Trigger(anim, "movesad");
    ChangeStatusCustomer(StatusCustomer::GoHome);
    Effect(EffectManager::kFxGaveUp);
}

// Checks the stock itself rather than relying on completeOder. A sale runs through Pay to GoHome
// before ChangeStatusCustomer returns, so a second press finds the customer no longer waiting and
// cannot charge twice.
void CustomerController::SellProduct() {
    if (currentStatusCustomer != StatusCustomer::WaitOder) return;
    disposable.Dispose();
    if (StockCoversWish()) {
        ChangeStatusCustomer(StatusCustomer::Pay);
        if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundPaid);
    } else if (AudioManager::instance) {
        AudioManager::instance->PlaySound(kSoundShort);
    }
}

// Sends a waiting customer away with no stock taken and no gold paid. A repeated press does
// nothing, as the state has changed by then.
void CustomerController::Refuse() {
    if (currentStatusCustomer != StatusCustomer::WaitOder) return;
    disposable.Dispose();
    Trigger(anim, "movesad");
    ChangeStatusCustomer(StatusCustomer::GoHome);
    Effect(EffectManager::kFxRefused);
}

void CustomerController::ClosePopup() {
    ScaleTo(objListMaterial, 1.0f);
    ScaleTo(objNotiComplete, 1.0f);
}

void CustomerController::Effect(int id) {
    if (EffectManager* fx = EffectManager::instance)
        fx->SpawnFx(id, transform().position() + glm::vec3(0.0f, kEffectLift, 0.0f), &gameObject());
}

// ---- Bubble -------------------------------------------------------------------

void CustomerController::HideBubbles() {
    Show(objListMaterial, false);
    Show(objNotiComplete, false);
}

// Shows exactly one of the two parts, by the value RefreshLines last stored in completeOder.
void CustomerController::ShowWaitingBubble() {
    Show(objNotiComplete, completeOder);
    Show(objListMaterial, !completeOder);
}

// Writes the wish and the current stock into the rows. Rows past the wish are switched off; lines
// past the rows are not drawn but still count towards completeOder.
void CustomerController::RefreshLines() {
    const DataManager* data = dataManager.Get();
    if (!data) data = DataManager::instance;
    if (tb::GameObject* list = objListMaterial.Get()) {
        const size_t lines = oder.ProductNeed.size();
        for (int i = 0; i < list->childCount(); ++i) {
            tb::GameObject* row = list->GetChild(i);
            if (size_t(i) >= lines) {
                row->SetActive(false);
                continue;
            }
            row->SetActive(true);
            const ItemOderNeed& line = oder.ProductNeed[size_t(i)];
            const int stock = PlayerPrefSave::GetTotalProduct(line.idProduct);
            if (row->childCount() > 0) {
                tb::GameObject* icon = row->GetChild(0);
                // Takes the picture nested inside the icon's backing when there is one, and
                // otherwise the image on the icon object itself.
                tb::Image* picture = icon->childCount() > 0 ? icon->GetChild(0)->GetComponent<tb::Image>() : nullptr;
                if (!picture) picture = icon->GetComponent<tb::Image>();
                const ItemProduct* p = data ? data->Product(line.idProduct) : nullptr;
                if (picture) picture->sprite = p ? p->icon : std::string();
                StockMark::Apply(*icon, stock >= line.countNeed);
            }
            if (row->childCount() > 1)
                if (tb::Text* t = row->GetChild(1)->GetComponent<tb::Text>()) {
                    // With 3 in stock and 5 wanted this reads "3/5" in colorNotEnough; from "5/5"
                    // on it takes colorEnough.
                    t->text = std::to_string(stock) + "/" + std::to_string(line.countNeed);
                    t->color = stock < line.countNeed ? colorNotEnough : colorEnough;
                }
        }
    }
    // Done outside the block above, so the flag is right even when the customer has no bubble.
    completeOder = StockCoversWish();
}

// The rows are kept current during a walk too, but the bubble stays hidden until the customer
// waits.
void CustomerController::OnChangeProduct() {
    RefreshLines();
    if (currentStatusCustomer == StatusCustomer::WaitOder) ShowWaitingBubble();
}

void CustomerController::ViewCameraFollowName(const std::string& name) {
    if (name == gameObject().name() && CameraOverview::instance)
        CameraOverview::instance->ViewTargetTutorial(transform());
}

// ---- Every frame ----------------------------------------------------------------

void CustomerController::Update() {
    // Adds up time only while a walking customer has no path and none is being worked out. One
    // frame with a path sets the sum back to zero, so short gaps do not end a walk.
    tb::NavMeshAgent* a = agent.Get();
    // A walk whose path ran out short of its goal (the ground ends there)
    // counts as arrived once it has stood a moment, so no customer stays
    // stuck holding its spot.
    const bool walking = currentStatusCustomer == StatusCustomer::Move || currentStatusCustomer == StatusCustomer::GoHome;
    if (walking && (!a || (!a->pathPending() && !a->hasPath())))
        stuckFor_ += float(engine().time().deltaTime());
    else
        stuckFor_ = 0.0f;
    const bool stuck = stuckFor_ >= kStuckSeconds;

    switch (currentStatusCustomer) {
        case StatusCustomer::GoHome: {
            tb::GameObject* exit = targetSpawn.Get();
            if (!exit || stuck || glm::distance(transform().position(), exit->transform().position()) < kArriveDistance) {
                // The manager is told first, then the object is switched off, which runs the
                // cleanup in OnDisable. The return skips the steering below for a customer that
                // has left.
                if (CustomerManager* m = CustomerManager::instance) m->RemoveCustomer(gameObject());
                gameObject().SetActive(false);
                return;
            }
            break;
        }
        case StatusCustomer::WaitOder: {
            const float now = float(engine().time().time());
            if (now - timeTemp > timeDelay) {
                timeTemp = now;
                const int k = engine().random().Range(0, 3);
                if (tb::Animator* an = anim.Get()) {
                    // Picks one of the idle actions by the "rd" value in steps of a half: k = 1
                    // gives 0.5 and k = 2 gives 1.0. The value has to be set before the trigger
                    // that uses it.
                    an->SetFloat("rd", float(k) * 0.5f);
                    an->SetTrigger("actionrd");
                }
            }
            // At the spot (within a step of it, as neighbours nudge each
            // other), turn to face the counter as the spot does.
            if (tb::GameObject* spot = targetWait.Get()) {
                // The agent must stop turning the body, or it would work against the slow turn
                // below.
                if (a) a->updateRotation = false;
                // At 60 frames a second t is 0.1, a tenth of the remaining turn per frame. The cap
                // matters for frames longer than a sixth of a second, where the turn would
                // otherwise overshoot.
                const float t = std::min(1.0f, 6.0f * float(engine().time().deltaTime()));
                transform().SetRotation(glm::slerp(transform().rotation(), spot->transform().rotation(), t));
            }
            break;
        }
        case StatusCustomer::Move: {
            // With no spot to walk to, the customer starts waiting where it stands.
            tb::GameObject* spot = targetWait.Get();
            if (!spot || stuck || glm::distance(transform().position(), spot->transform().position()) < kArriveDistance)
                ChangeStatusCustomer(StatusCustomer::WaitOder);
            break;
        }
        // DistributionOder and Pay need no work per frame, as each hands on to the next state
        // within the call that enters it.
        default: break;
    }
    SteerAcceleration();
}

// Sets the acceleration to the angle in degrees between the facing and the next corner, times the
// speed. At speed 2.2, a 90 degree turn gives 198 and a 10 degree one 22. Within 0.5 of the goal
// the last value stays.
void CustomerController::SteerAcceleration() {
    tb::NavMeshAgent* a = agent.Get();
    if (!a || !a->hasPath() || a->remainingDistance() < 0.5f) return;
    const glm::vec3 facing = transform().forward();
    const glm::vec3 toTarget = a->steeringTarget() - transform().position();
    float angle = 0.0f;
    const double lengths = double(glm::dot(facing, facing)) * double(glm::dot(toTarget, toTarget));
    // Skips the division when either vector has almost no length, for instance when the customer
    // stands on the steering target; the angle then stays 0.
    if (lengths >= 1e-15) {
        const float c = float(double(glm::dot(facing, toTarget)) / std::sqrt(lengths));
        // Rounding can push the cosine slightly past 1, where acos would return NaN, hence the
        // clamp.
        angle = glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
    }
    // Customers accelerate hard while turning.
    a->acceleration = angle * a->speed;
}

// ---- The avatar's zone ----------------------------------------------------------

bool CustomerController::IsAvatarBody(tb::Collider& other) const {
    if (!other.gameObject().CompareTag(kPlayerTag)) return false;
    if (!GameManager::instance) return true;
    tb::GameObject* avatar = GameManager::instance->player.Get();
    const PlayerController* player = avatar ? avatar->GetComponent<PlayerController>() : nullptr;
    return !(player && player->colliderAction.Get() == &other.gameObject());
}

void CustomerController::OnTriggerEnter(tb::Collider& other) {
    if (!IsAvatarBody(other)) return;
    // Set before the state check on purpose: an avatar that steps in while the customer is still
    // walking is remembered, and the counter opens when waiting begins.
    playerInZone = true;
    if (currentStatusCustomer != StatusCustomer::WaitOder) return;
    EventDispatcher::Instance().PostEvent<EventID::OnShowUICustomer>(this);
    ScaleTo(objListMaterial, 0.0f);
    ScaleTo(objNotiComplete, 0.0f);
}

void CustomerController::OnTriggerExit(tb::Collider& other) {
    if (!IsAvatarBody(other)) return;
    // The flag is cleared in every state, but the hide event goes out only while waiting, because
    // ChangeStatusCustomer has already sent it for a customer that left the queue. The bubble's
    // scale returns through ClosePopup, not here.
    playerInZone = false;
    if (currentStatusCustomer == StatusCustomer::WaitOder)
        EventDispatcher::Instance().PostEvent<EventID::OnHideUICustomer>(this);
}
