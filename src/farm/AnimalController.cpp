/*
 * Runs a pen's cycle of hungry, growing and harvest around `status`. Start prepares the piece
 * template and the timer pill, reads the save, then passes the result to ChangeStatusAnimal, which
 * sets animals, pill and ready mark and writes the status back. Feeding starts the countdown
 * inherited from BaseFarm; its ticks go to OnGrowthTick and its end to GrowthComplete, which opens
 * the harvest. Entering or leaving the zone sets `playerOnField`, which decides whether later
 * changes may post buttons. Button, timer and video callbacks hold a handle to the pen and go
 * through status checks, since the pen may be gone or changed by then.
 */
#include "farm/AnimalController.h"

#include <algorithm>
#include <cmath>

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "effects/EffectManager.h"
#include "effects/ProjectedText.h"
#include "farm/AnimalAutoMove.h"
#include "farm/GrowthTimer.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Scheduler.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/MeshRenderer.h"
#include "player/PlayerController.h"
#include "player/SleepFx.h"
#include "rewards/AdController.h"
#include "ui/AudioManager.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

constexpr const char* kFarmCanvas = "CanvasFarm";

// A default message leaves out the `isShow` that PostButton sets.
void PostHidePanel() { EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(MessageUIAction{}); }

// The feed and collect offers pass `alone` as true; the video and gem buttons pass false because
// they are posted as a pair.
void PostButton(AllActionPlayer button, bool alone, std::function<void()> action, std::string icon,
                int32_t idProduct = 0, int32_t count = 0) {
    MessageUIAction m;
    m.isShow = true;
    m.isShowOne = alone;
    m.actionPlayer = button;
    m.action = std::move(action);
    m.icon = std::move(icon);
    m.idProduct = idProduct;
    m.count = count;
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(m);
}

void PostMission(int id) { EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{id, 1}); }

PlayerController* Player() {
    if (!GameManager::instance) return nullptr;
    tb::GameObject* avatar = GameManager::instance->player.Get();
    return avatar ? avatar->GetComponent<PlayerController>() : nullptr;
}

}  // namespace

// Examples: 20 s gives 1 gem, 21 s gives 2, and 0 s is raised to 1. Anything above 19980 s costs
// 1000. Clamping comes before the cast, so a huge wait cannot overflow the integer.
int32_t AnimalController::GemReduceFor(float seconds) {
    const double gems = std::ceil(double(seconds) / 20.0);
    return int32_t(std::clamp(gems, 1.0, 1000.0));
}

// Falls back to the global catalogue because `dataManager` is filled only in Start. The result is
// null when there is no catalogue, so callers test it.
const ItemProduct* AnimalController::Product() const {
    const DataManager* data = dataManager.Get();
    if (!data) data = DataManager::instance;
    return data ? data->Product(idProduct) : nullptr;
}

const ItemProduct* AnimalController::Food() const {
    const DataManager* data = dataManager.Get();
    if (!data) data = DataManager::instance;
    return data ? data->Product(idFood) : nullptr;
}

// A missing product gives a wait of 0, which ends on the first tick of the countdown.
float AnimalController::WaitLength() const {
    if (PlayerPrefSave::IdMissionCurrent() < kTutorialMissionEnd) return kTutorialSeconds;
    const ItemProduct* product = Product();
    return product ? product->timeProduce : 0.0f;
}

// Handles that point into the source pen are redirected to the matching parts of the copy.
void AnimalController::OnCloned(const tb::CloneMap& map) {
    map.Remap(timerAnchor);
    map.Remap(posProduct);
    map.Remap(productTemplate);
    map.Remap(readyMark);
    map.Remap(collider);
    for (auto& animal : listAnimal) map.Remap(animal);
    // The pill belongs to the source pen. If the copy kept this handle, BuildTimer would return
    // early without making one for it, and destroying the copy would destroy the source's pill.
    objTimer.Reset();
    imgTime.Reset();
    // These pieces were laid out by the source pen; SpawnProductObject on the copy would otherwise
    // switch them off.
    listProductHarvest.clear();
}

// ---- Start and load --------------------------------------------------------

void AnimalController::Start() {
    // The zone stays off until Delay runs, `kZoneDelay` seconds later, by which time the saved
    // status has been applied.
    if (tb::Collider* zone = collider.Get()) zone->SetEnabled(false);
    dataManager = DataManager::instance;
    const ItemProduct* product = Product();
    // `Quantity` must be known before a saved harvest is laid out below. An icon already set on
    // the pen wins over the product's.
    if (product) {
        Quantity = product->Quantity;
        if (iconHarvest.empty()) iconHarvest = product->icon;
    }
    // Has to come before ChangeStatusAnimal: a pen saved in harvest lays out its pieces there, and
    // without a template SpawnProductObject lays out none.
    BuildProductTemplate();
    // The sleep effects draw on the farm's canvas, under the interface.
    if (tb::GameObject* farmCanvas = gameObject().scene().FindRoot(kFarmCanvas))
        if (auto* canvas = farmCanvas->GetComponent<tb::Canvas>())
            for (auto& animal : listAnimal)
                if (AnimalAutoMove* a = animal.Get())
                    if (tb::GameObject* fx = a->fxSleep.Get())
                        if (auto* sleep = fx->GetComponent<SleepFx>()) sleep->canvas = canvas;
    // Needed before LoadSaveGame, which may resume a growth that writes to the pill.
    BuildTimer();
    // The hungry case of ChangeStatusAnimal does not touch the pill, so it starts hidden here; a
    // resumed growth shows it again.
    ShowTimer(false);
    LoadSaveGame();
    // LoadSaveGame sets only the field and perhaps the countdown. This call brings animals, pieces
    // and marks in line with it, and also writes a first save for a new pen.
    ChangeStatusAnimal(status);
    tb::Handle<AnimalController> self(this);
    engine().scheduler().Timer(*this, tb::Until::Destroyed, kZoneDelay, [self] {
        if (AnimalController* pen = self.Get()) pen->Delay();
    });
}

void AnimalController::BuildProductTemplate() {
    // A template already set is kept, including one that OnCloned redirected to the copy's own
    // child.
    if (productTemplate) return;
    const ItemProduct* product = Product();
    if (!product || product->obj.empty()) return;
    tb::GameObject& piece = gameObject().CreateChild("ProductPiece");
    // The template itself stays inactive; only the pool's copies of it are laid out.
    piece.SetActive(false);
    piece.AddComponent<tb::MeshRenderer>(product->obj);
    // Twice life size, so a clutch of eggs reads from the follow camera.
    piece.transform().SetLocalScale(glm::vec3(kPieceScale));
    productTemplate = &piece;
}

void AnimalController::Delay() {
    if (tb::Collider* zone = collider.Get()) zone->SetEnabled(true);
}

// With no save, `status` keeps the value it has on the pen, and a name that cannot be parsed
// counts as hungry. A growing pen without a saved time gets 0 seconds and is ready at its first
// tick. Passing false makes a resumed wait end without the pen's sound.
void AnimalController::LoadSaveGame() {
    const std::string saved = GetValueStringFollowPosition(kStatusKey, "");
    if (saved.empty()) return;
    status = ParseStatusText<StatusAnimal>(saved, kStatusAnimalNames).value_or(StatusAnimal::hungry);
    if (status == StatusAnimal::grow) StartGrowth(GetValueFloatFollowPosition(kTimeKey, 0.0f), false);
}

void AnimalController::BuildTimer() {
    if (objTimer) return;
    tb::GameObject* anchor = timerAnchor.Get();
    // Without an anchor the pen simply has no pill; the countdown runs all the same, because each
    // use of the handles checks them first.
    if (!anchor) return;
    const ItemProduct* product = Product();
    GrowthTimer* made = GrowthTimer::CreateOnFarm(*anchor, product ? product->icon : std::string());
    if (!made) return;
    GrowthTimer& timer = *made;
    objTimer = &timer.gameObject();
    imgTime = timer.fill.Get();
}

void AnimalController::OnDestroy() {
    // The pill lives on the canvas: it goes with the pen.
    if (tb::GameObject* timer = objTimer.Get()) engine().scenes().Destroy(*timer);
}

void AnimalController::ShowTimer(bool shown) {
    if (tb::GameObject* timer = objTimer.Get()) timer->SetActive(shown);
}

void AnimalController::ShowReady(bool shown) {
    if (ProjectedText* mark = readyMark.Get()) mark->gameObject().SetActive(shown);
}

// ---- Status -------------------------------------------------------------------

void AnimalController::ChangeStatusAnimal(StatusAnimal s) {
    status = s;
    switch (s) {
        case StatusAnimal::harvest:
            for (auto& animal : listAnimal)
                if (AnimalAutoMove* a = animal.Get()) a->ChangeStatusMove();
            ShowTimer(false);
            // Pieces are not saved, so a pen loaded in harvest gets a fresh set at new random
            // places.
            SpawnProductObject();
            break;
        case StatusAnimal::grow:
            ShowTimer(true);
            for (auto& animal : listAnimal)
                if (AnimalAutoMove* a = animal.Get()) a->ChangeStatusMove();
            break;
        // The pill is left alone here because the harvest that comes before has already hidden it.
        case StatusAnimal::hungry:
            for (auto& animal : listAnimal)
                if (AnimalAutoMove* a = animal.Get()) a->ChangeStatusIdle();
            break;
    }
    ShowReady(s == StatusAnimal::harvest);
    SaveFollowPosition(kStatusKey, StatusText(s, kStatusAnimalNames));
}

void AnimalController::SpawnProductObject() {
    // Pieces still out (never collected) go back to the pool first.
    for (auto& piece : listProductHarvest)
        if (tb::GameObject* g = piece.Get()) g->SetActive(false);
    listProductHarvest.clear();
    tb::GameObject* templ = productTemplate.Get();
    tb::GameObject* spot = posProduct.Get();
    // Nothing is laid out in this case, yet HarvestAnimal still credits the full `Quantity`, as
    // stock does not depend on the pieces. Mission steps do: effectHarvest posts one per piece.
    if (!templ || !spot) return;
    tb::Random& random = engine().random();
    for (int i = 0; i < Quantity; ++i) {
        tb::GameObject* piece = SCR_Pool::GetFreeObject(*templ);
        if (!piece) continue;
        piece->SetParent(spot, false);
        listProductHarvest.emplace_back(piece);
        const float x = random.Range(-spread.x, spread.x);
        // `spread.y` is the extent along z, since the pieces lie on the ground plane.
        const float z = random.Range(-spread.y, spread.y);
        piece->transform().SetLocalPosition({x, 0.0f, z});
        piece->transform().SetLocalEulerAngles({0.0f, random.Range(0.0f, 360.0f), 0.0f});
    }
}

// ---- The countdown ---------------------------------------------------------------

void AnimalController::StartGrowth(float seconds, bool withSound) {
    ShowTimer(true);
    if (tb::Image* fill = imgTime.Get()) {
        // The last tick of an earlier wait started a one-second tween that may still be running
        // and would overwrite the reset to 0.
        tb::KillTweensOf(*fill);
        fill->fillAmount = 0.0f;
    }
    // Shows the full wait at once instead of the previous wait's last number until the first tick.
    if (tb::GameObject* timer = objTimer.Get())
        if (auto* view = timer->GetComponent<GrowthTimer>()) view->SetSecondsLeft(seconds);
    tb::Handle<AnimalController> self(this);
    // The empty argument is the start callback, which the pen does not use. On the last tick
    // OnGrowthTick still runs before GrowthComplete.
    StartCountDownTime(
        seconds,
        [self, withSound] {
            if (AnimalController* pen = self.Get()) pen->GrowthComplete(withSound);
        },
        {},
        [self] {
            if (AnimalController* pen = self.Get()) pen->OnGrowthTick();
        });
}

void AnimalController::OnGrowthTick() {
    // The last tick can save a value below 0, such as -2 when rain takes 3 seconds from 1. That
    // does no harm, since the time is read back only for a pen saved as growing.
    SaveFollowPosition(kTimeKey, time);
    // Measured against the product's whole time, also for the tutorial's short wait.
    const ItemProduct* product = Product();
    // A resumed wait has `timeMax` equal to the seconds that were left, so it cannot serve as the
    // whole. With a 60 s product resumed at 15 s, the first dry tick leaves 14 and the fill goes
    // to 46/60, about 0.77; against `timeMax` it would fall back to 1/15. The lower bound of 1e-3
    // avoids a division by zero when the product has no time.
    const float whole = product && product->timeProduce > 0.0f ? product->timeProduce : std::max(timeMax, 1e-3f);
    const float target = std::clamp((whole - time) / whole, 0.0f, 1.0f);
    if (tb::Image* fill = imgTime.Get()) {
        // The old tween is dropped first so that two never drive the same fill. The new one lasts
        // one second, the length of a tick, so the bar moves without pausing.
        tb::KillTweensOf(*fill);
        tb::TweenFloat(
            *fill, &tb::Image::fillAmount, [](tb::Image& i, float v) { i.fillAmount = v; }, target, 1.0f);
    }
    if (tb::GameObject* timer = objTimer.Get())
        if (auto* view = timer->GetComponent<GrowthTimer>()) view->SetSecondsLeft(time);
}

void AnimalController::GrowthComplete(bool withSound) {
    // Only a growing pen may ripen; a status changed by other means during the wait is left as it
    // is.
    if (status != StatusAnimal::grow) return;
    ChangeStatusAnimal(StatusAnimal::harvest);
    // An avatar already standing in the zone causes no new enter event, so the offer is posted
    // from here.
    if (playerOnField) PostCollectOffer();
    if (withSound) PlayPenSound();
}

// ---- The player's actions -----------------------------------------------------------

void AnimalController::FeedAnimal() {
    // Only hungry animals eat: a retry that comes after the pen was fed
    // another way must not take the food twice or start a second wait.
    if (status != StatusAnimal::hungry || IsCountingDown()) return;
    // With too little food nothing is taken yet. The purchase callback calls FeedAnimal again,
    // which repeats the status and stock checks from the top.
    if (PlayerPrefSave::GetTotalProduct(idFood) < foodNeed) {
        tb::Handle<AnimalController> self(this);
        MessageBuyMoreProduct m;
        m.idProduct = idFood;
        m.count = foodNeed;
        m.actionBuyComplete = [self] {
            if (AnimalController* pen = self.Get()) pen->FeedAnimal();
        };
        EventDispatcher::Instance().PostEvent<EventID::OnBuyMoreProduct>(m);
        return;
    }
    PostMission(kFeedMission);
    PlayerPrefSave::ChangeTotalProduct(idFood, -foodNeed);
    if (tb::Image* fill = imgTime.Get()) fill->fillAmount = 0.0f;
    ChangeStatusAnimal(StatusAnimal::grow);
    StartGrowth(WaitLength(), true);
    // Saved at once: a restart before the first tick resumes the whole wait
    // rather than the last wait's remainder.
    SaveFollowPosition(kTimeKey, time);
    // Must follow StartGrowth, which sets `time`, and precede PostReduceButtons, which shows the
    // price. A 60 s wait costs 3 gems.
    gemReduce = GemReduceFor(time);
    if (playerOnField) {
        PostHidePanel();
        // Outside this mission the finish-now buttons appear only when the avatar next enters the
        // zone.
        if (PlayerPrefSave::IdMissionCurrent() == kFeedMission) PostReduceButtons();
    }
    PlayPenSound();
    if (EffectManager::instance)
        EffectManager::instance->SpawnFxAnimalFeed(idFood, transform().position() + glm::vec3(0.0f, kFeedFxLift, 0.0f),
                                                   foodNeed);
}

void AnimalController::HarvestAnimal() {
    // The status turns hungry further down, so a second press of the button cannot credit the
    // product twice.
    if (status != StatusAnimal::harvest) return;
    // Stock goes through the interface when there is one, and straight into the save otherwise.
    if (UIController::instance) {
        UIController::instance->ChangeProduct(idProduct, Quantity);
    } else {
        PlayerPrefSave::ChangeTotalProduct(idProduct, Quantity);
    }
    const ItemProduct* product = Product();
    // Experience is given once per collection, whatever the `Quantity`.
    EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(product ? product->exp : 0.0f);
    // The pieces are handed to the coroutine so that they leave the pen's list. If they stayed,
    // the next SpawnProductObject would switch off any still waiting for their effect.
    std::vector<tb::Handle<tb::GameObject>> pieces = std::move(listProductHarvest);
    listProductHarvest.clear();
    // Stock and status are settled before the effect begins; the coroutine only plays the pieces
    // away and posts mission steps.
    ChangeStatusAnimal(StatusAnimal::hungry);
    StartCoroutine(effectHarvest(std::move(pieces)));
    tb::Handle<AnimalController> self(this);
    engine().scheduler().Timer(*this, tb::Until::Destroyed, kFeedOfferDelay, [self] {
        AnimalController* pen = self.Get();
        // During the delay the avatar may have left or the pen may have been fed, so both are
        // checked again.
        if (pen && pen->playerOnField && pen->status == StatusAnimal::hungry) pen->PostFeedOffer();
    });
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundCollect);
}

// The list is taken by value because the coroutine lives on across its waits, long after
// HarvestAnimal's local vector is gone. Three pieces take about 0.3 s.
tb::Routine AnimalController::effectHarvest(std::vector<tb::Handle<tb::GameObject>> pieces) {
    for (auto& handle : pieces) {
        // Posted even when the piece itself has gone, so mission progress follows the number laid
        // out.
        PostMission(kCollectMission);
        if (tb::GameObject* piece = handle.Get()) {
            const glm::vec3 at = piece->transform().position();
            if (EffectManager* fx = EffectManager::instance) {
                fx->SpawnFxProductOnUI(at, idProduct);
                fx->SpawnFxExpOnUI(at);
                fx->SpawnFxTxtCount(at);
            }
            piece->SetActive(false);
        }
        co_await tb::WaitSeconds(kPieceStep);
    }
}

void AnimalController::ReduceTimeAnimalByGem() {
    // Checked before paying, so no gems are spent on a pen that has nothing to finish.
    if (status != StatusAnimal::grow || !IsCountingDown()) return;
    // Gems change only through the registry; without it nothing is paid.
    if (!UIController::instance || !UIController::instance->TrySpendGem(double(gemReduce))) return;
    // The next tick takes at least 1 second, so the wait ends through the usual tick and
    // GrowthComplete, with its save, pieces and offer.
    time = 1.0f;
}

void AnimalController::ReduceTimeByAds() {
    AdController* ads = AdController::Instance();
    if (!ads) return;
    tb::Handle<AnimalController> self(this);
    // The result can arrive long after the call, so the pen is looked up and its status tested
    // again; a wait that ended during the video is left alone.
    ads->ShowRewardAd([self](bool isEnded) {
        if (!isEnded) {
            if (NotiManager::instance && LanguageManager::instance)
                NotiManager::instance->ShowNoti(
                    LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
            return;
        }
        // The wait ends at the next tick.
        AnimalController* pen = self.Get();
        if (pen && pen->status == StatusAnimal::grow && pen->IsCountingDown()) pen->time = 1.0f;
    });
}

// ---- Panel messages and sound ---------------------------------------------------------

void AnimalController::PostFeedOffer() {
    const ItemProduct* food = Food();
    tb::Handle<AnimalController> self(this);
    PostButton(
        AllActionPlayer::AnimalEat, true,
        [self] {
            if (AnimalController* pen = self.Get()) pen->FeedAnimal();
        },
        food ? food->icon : std::string(), idFood, foodNeed);
}

void AnimalController::PostCollectOffer() {
    tb::Handle<AnimalController> self(this);
    PostButton(AllActionPlayer::AnimalHarvest, true, [self] {
        if (AnimalController* pen = self.Get()) pen->HarvestAnimal();
    }, iconHarvest);
}

// Callers set `gemReduce` first, because the gem button carries it as its count and
// ReduceTimeAnimalByGem charges that same value.
void AnimalController::PostReduceButtons() {
    tb::Handle<AnimalController> self(this);
    PostButton(AllActionPlayer::ReduceTimeAnimalAds, false, [self] {
        if (AnimalController* pen = self.Get()) pen->ReduceTimeByAds();
    }, iconHarvest);
    PostButton(
        AllActionPlayer::ReduceTimeAnimalGem, false,
        [self] {
            if (AnimalController* pen = self.Get()) pen->ReduceTimeAnimalByGem();
        },
        iconHarvest, 0, gemReduce);
}

void AnimalController::PlayPenSound() {
    // A negative `sound` means silence. Otherwise the clips are consecutive: `sound` 5 with
    // `soundCount` 3 picks among 5, 6 and 7.
    if (sound < 0 || !AudioManager::instance) return;
    if (soundCount <= 1) {
        AudioManager::instance->PlaySound(sound);
        return;
    }
    std::vector<int> clips;
    for (int i = 0; i < soundCount; ++i) clips.push_back(sound + i);
    AudioManager::instance->PlayRandomSound(clips);
}

// ---- The avatar's zone --------------------------------------------------------------------


void AnimalController::OnTriggerEnter(tb::Collider& other) {
    // Other colliders crossing the zone must not open the panel or change `playerOnField`.
    if (!PlayerController::IsAvatarBody(other)) return;
    PlayPenSound();
    playerOnField = true;
    switch (status) {
        case StatusAnimal::hungry:
            PostFeedOffer();
            break;
        case StatusAnimal::grow:
            // The price is worked out afresh from the seconds left now, so coming back later in
            // the wait makes it cheaper.
            gemReduce = GemReduceFor(time);
            // During the feed mission FeedAnimal has already posted these buttons itself.
            if (PlayerPrefSave::IdMissionCurrent() != kFeedMission) PostReduceButtons();
            break;
        case StatusAnimal::harvest:
            PostCollectOffer();
            break;
    }
}

void AnimalController::OnTriggerExit(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    // Cleared so that a wait ending, or the delayed feed offer, posts no button while the avatar
    // is away.
    playerOnField = false;
    PostHidePanel();
}
