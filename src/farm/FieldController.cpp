/*
 * Runs a crop field through free, growing and ripe ("havest"), keeping its tiles, growth timer,
 * action panel and save in step. CheckChangeStatusGrow starts the inherited countdown once every
 * tile is sown; its ticks move the fill and save the time left, and its end makes the field ripe.
 * CheckChangeStatusFree frees the field once no tile holds a crop. After loading, status changes
 * go through ChangeItemOnField, which also tells the tiles and saves. Watering and the video both
 * cut the wait by lowering the shared time.
 */
#include "farm/FieldController.h"

#include <algorithm>
#include <cmath>

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "farm/AutoHarvestManager.h"
#include "farm/GrowthTimer.h"
#include "farm/ItemOnField.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerController.h"
#include "rewards/AdController.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// The farm's own canvas (the joystick is its first child).

void PostAnim(StatusPlayer s) { EventDispatcher::Instance().PostEvent<EventID::OnChangeAnimPlayer>(s); }

void PostHidePanel() { EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(MessageUIAction{}); }

// Seed and harvest are posted with alone set; water and video are posted without it, since they
// are offered as a pair.
void PostButton(AllActionPlayer button, bool alone, std::function<void()> action, int32_t count = 0,
                std::string icon = {}) {
    MessageUIAction m;
    m.isShow = true;
    m.isShowOne = alone;
    m.actionPlayer = button;
    m.action = std::move(action);
    m.count = count;
    m.icon = std::move(icon);
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(m);
}

// Without a language manager the notice is still shown, with an empty text.
void ShowNotice(int text) {
    if (!NotiManager::instance) return;
    NotiManager::instance->ShowNoti(LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(text)
                                                              : std::string());
}

}  // namespace

// Rounds up: 20 s costs 1 gem, 21 s costs 2, and 0 s is raised to 1. The clamp works on the
// double, so a huge wait is cut to 1000 before the cast to an integer.
int32_t FieldController::GemReduceFor(float seconds) {
    const double gems = std::ceil(double(seconds) / 20.0);
    return int32_t(std::clamp(gems, 1.0, 1000.0));
}

// Looked up afresh on each call; callers must test for null, as the game manager, the avatar or
// its component can be absent.
PlayerController* FieldController::Player() {
    if (!GameManager::instance) return nullptr;
    tb::GameObject* avatar = GameManager::instance->player.Get();
    return avatar ? avatar->GetComponent<PlayerController>() : nullptr;
}

// Start builds the timer before it fills dataManager, so the icon lookup there depends on the
// fallback to the running catalogue.
const ItemProduct* FieldController::Product() const {
    const DataManager* data = dataManager.Get();
    if (!data) data = DataManager::instance;
    return data ? data->Product(idProduct) : nullptr;
}

// The tile and anchor handles are moved over to the clone's own objects. The timer handles are
// emptied instead: if they still held the source's timer, BuildTimer would return early and
// OnDestroy would destroy a timer belonging to another field.
void FieldController::OnCloned(const tb::CloneMap& map) {
    for (auto& tile : ListItemOnField) map.Remap(tile);
    map.Remap(timerAnchor);
    objTimer.Reset();
    imgTime.Reset();
}

// ---- Start and load --------------------------------------------------------

void FieldController::Start() {
    // The timer is built and hidden before the save is read, because a saved growth shows it again
    // from StartGrowth; hiding it later would blank a running growth.
    BuildTimer();
    ShowTimer(false);
    dataManager = DataManager::instance;
    for (auto& handle : ListItemOnField) {
        ItemOnField* tile = handle.Get();
        if (!tile) continue;
        // Each tile gets its field before it loads, and all tiles load before the field's status
        // is passed to them and their crops are checked below.
        tile->fieldController = this;
        tile->LoadSaveGame();
    }
    LoadSaveGame();
    // Hands the loaded status to the tiles and writes it back, so a field without a save gets one
    // on its first start.
    ChangeItemOnField(currentStatus);
    // Every tile sown but the field still free (a damaged or hand-made
    // save): start the growth rather than leave a field with nothing to do.
    if (currentStatus == StatusField::free && !ListItemOnField.empty()) CheckChangeStatusGrow(false);
}

// Restores the status and any running growth, leaving it to Start to inform the tiles. An unknown
// status text reads as free. With nothing saved, a tutorial field is ripe and another field keeps
// the status it was built with.
void FieldController::LoadSaveGame() {
    const std::string saved = GetValueStringFollowPosition(kStatusKey, "");
    if (!saved.empty()) {
        currentStatus = ParseStatusText<StatusField>(saved, kStatusFieldNames).value_or(StatusField::free);
        if (currentStatus == StatusField::growing) {
            const float left = GetValueFloatFollowPosition(kTimeKey, 0.0f);
            // The fill shows the share of the whole growth that is done.
            const ItemProduct* product = Product();
            const bool tutorial = PlayerPrefSave::IdMissionCurrent() <= 1;
            // With 45 s left of a 60 s product the whole is 60, so the fill resumes at a quarter.
            // The max covers a saved time longer than the product's; in the tutorial or without a
            // product the fill runs over what is left.
            const float whole = tutorial || !product ? left : std::max(left, product->timeProduce);
            StartGrowth(left, whole, true, true);
        }
    } else if (isTut) {
        currentStatus = StatusField::havest;
    }
}

// Makes the timer once. Without an anchor or a created timer the field still grows, since the
// users of objTimer and imgTime test their handles.
void FieldController::BuildTimer() {
    if (objTimer) return;
    tb::GameObject* anchor = timerAnchor.Get();
    if (!anchor) return;
    const ItemProduct* product = Product();
    GrowthTimer* made = GrowthTimer::CreateOnFarm(*anchor, product ? product->icon : std::string());
    if (!made) return;
    GrowthTimer& timer = *made;
    objTimer = &timer.gameObject();
    imgTime = timer.fill.Get();
}

void FieldController::OnDestroy() {
    // The timer lives on the canvas: it goes with the field.
    if (tb::GameObject* timer = objTimer.Get()) engine().scenes().Destroy(*timer);
}

void FieldController::ShowTimer(bool shown) {
    if (tb::GameObject* timer = objTimer.Get()) timer->SetActive(shown);
}

// ---- Status -----------------------------------------------------------------

void FieldController::ChangeItemOnField(StatusField s) {
    currentStatus = s;
    // StartGrowth clears the payment for a new growth; this clears it when a growth ends, so it
    // does not carry over to the next crop.
    if (s != StatusField::growing) wateringPaid = false;
    for (auto& handle : ListItemOnField)
        if (ItemOnField* tile = handle.Get()) tile->StatusItemOnField(s);
    SaveFollowPosition(kStatusKey, StatusText(s, kStatusFieldNames));
}

// The two lengths differ only for a growth resumed from a save: seconds is what is left to wait,
// fillLength what the fill measures against. The loaded flag picks which completion runs at the
// end.
void FieldController::StartGrowth(float seconds, float fillLength, bool loaded, bool needAnimation) {
    ShowTimer(true);
    wateringPaid = false;
    // Kept above zero because OnGrowthTick divides by it, and a field without a product grows for
    // 0 s.
    fillLength_ = std::max(fillLength, 1e-3f);
    if (tb::Image* fill = imgTime.Get()) {
        tb::KillTweensOf(*fill);
        fill->fillAmount = 0.0f;
    }
    if (tb::GameObject* timer = objTimer.Get())
        if (auto* view = timer->GetComponent<GrowthTimer>()) view->SetSecondsLeft(seconds);
    // The callbacks hold a handle rather than this, so they do nothing if the field is destroyed
    // first.
    tb::Handle<FieldController> self(this);
    StartCountDownTime(
        seconds,
        [self, loaded, needAnimation] {
            FieldController* f = self.Get();
            if (!f) return;
            if (loaded) {
                f->GrowthCompleteLoaded();
            } else {
                f->GrowthCompletePlay(needAnimation);
            }
        },
        {}, [self] {
            if (FieldController* f = self.Get()) f->OnGrowthTick();
        });
}

void FieldController::OnGrowthTick() {
    // With a length of 60 and 45 s left the target is 15 / 60 = 0.25. The clamp holds it at 1 when
    // time falls below zero.
    const float target = std::clamp((fillLength_ - time) / fillLength_, 0.0f, 1.0f);
    if (tb::Image* fill = imgTime.Get()) {
        // The previous tween is stopped first, or two would drive the same fill at once.
        tb::KillTweensOf(*fill);
        tb::TweenFloat(
            *fill, &tb::Image::fillAmount, [](tb::Image& i, float v) { i.fillAmount = v; }, target, 1.0f);
    }
    if (tb::GameObject* timer = objTimer.Get())
        if (auto* view = timer->GetComponent<GrowthTimer>()) view->SetSecondsLeft(time);
    SaveFollowPosition(kTimeKey, time);
}

// Can be called after any sowing step: it returns until every live tile has a crop, and only then
// starts the growth.
void FieldController::CheckChangeStatusGrow(bool needAnimation) {
    for (auto& handle : ListItemOnField)
        if (const ItemOnField* tile = handle.Get(); tile && !tile->onTree) return;
    // A growth already under way is not started twice.
    if (IsCountingDown()) return;
    const ItemProduct* product = Product();
    const bool tutorial = PlayerPrefSave::IdMissionCurrent() <= 1;
    const float length = tutorial ? kTutorialGrowSeconds : (product ? product->timeProduce : 0.0f);
    StartGrowth(length, length, false, needAnimation);
    // Saved at once, not only from the first tick: a restart within that
    // first second would otherwise resume from the previous growth's last
    // value (0, or below it after rain) and ripen at once.
    SaveFollowPosition(kTimeKey, time);
    // The price is set before the buttons are posted, because the water button carries it: a 60 s
    // growth costs 3 gems. The panel is hidden first, as hiding it afterwards would take the new
    // buttons away.
    gemReduce = GemReduceFor(length);
    PostHidePanel();
    if (needAnimation && PlayerPrefSave::IdMissionCurrent() > 1) PostGrowingButtons();
    ChangeItemOnField(StatusField::growing);
    if (playerOnField && needAnimation) PostAnim(StatusPlayer::free);
}

void FieldController::GrowthCompletePlay(bool needAnimation) {
    ShowTimer(false);
    if (currentStatus != StatusField::growing) return;
    ChangeItemOnField(StatusField::havest);
    if (playerOnField && needAnimation) {
        watering = false;
        PostHarvestButton();
    }
}

// Ends a growth resumed from a save. The field turns ripe and is checked at once, so one whose
// tiles hold no crop goes straight on to free; an avatar already standing there gets the
// harvesting posture without pressing a button.
void FieldController::GrowthCompleteLoaded() {
    ShowTimer(false);
    if (currentStatus != StatusField::growing) return;
    ChangeItemOnField(StatusField::havest);
    CheckChangeStatusFree(true);
}

// While crops remain, a call only gives the avatar the harvesting posture. Once the last is gone,
// the posture is dropped, seeds are offered and the field becomes free.
void FieldController::CheckChangeStatusFree(bool needAnimation) {
    if (needAnimation && playerOnField) {
        PostAnim(StatusPlayer::thuhoach);
        watering = false;
    }
    for (auto& handle : ListItemOnField)
        if (const ItemOnField* tile = handle.Get(); tile && tile->onTree) return;
    if (playerOnField && needAnimation) {
        PostAnim(StatusPlayer::free);
        PostSeedButton(needAnimation);
    }
    ChangeItemOnField(StatusField::free);
}

// Returns until every live tile is watered. Time is set to 1 rather than the status being changed
// here, so the usual completion still updates the tiles, the save and the buttons.
void FieldController::CheckWaterAll() {
    for (auto& handle : ListItemOnField)
        if (const ItemOnField* tile = handle.Get(); tile && !tile->isWater) return;
    if (playerOnField) PostAnim(StatusPlayer::free);
    time = 1.0f;
}

// ---- Buttons ----------------------------------------------------------------

void FieldController::PostSeedButton(bool needAnimation) {
    // Pressing the button sets the sowing posture; the check after it starts a growth only if the
    // tiles are already sown.
    const ItemProduct* product = Product();
    tb::Handle<FieldController> self(this);
    PostButton(
        AllActionPlayer::Seed, true,
        [self, needAnimation] {
            PostAnim(StatusPlayer::gieohat);
            if (FieldController* f = self.Get()) f->CheckChangeStatusGrow(needAnimation);
        },
        0, product ? product->icon : std::string());
}

void FieldController::PostHarvestButton() {
    tb::Handle<FieldController> self(this);
    PostButton(AllActionPlayer::Harvest, true, [self] {
        if (FieldController* f = self.Get()) f->StartHarvesting();
    });
}

void FieldController::PostGrowingButtons() {
    tb::Handle<FieldController> self(this);
    // Callers set gemReduce beforehand. A paid growth leaves out the water button but still offers
    // the video.
    if (!wateringPaid) {
        PostButton(
            AllActionPlayer::Water, false,
            [self] {
                if (FieldController* f = self.Get()) f->UseGemWater();
            },
            gemReduce);
    }
    PostButton(AllActionPlayer::HarvestAds, false, [self] {
        if (FieldController* f = self.Get()) f->UseAdsHarvest();
    });
}

void FieldController::StartSowing() {
    PostAnim(StatusPlayer::gieohat);
    CheckChangeStatusGrow(true);
}

void FieldController::StartHarvesting() {
    PostAnim(StatusPlayer::thuhoach);
    CheckChangeStatusFree(true);
}

void FieldController::UseGemWater() {
    // A button posted before the payment can be pressed again, so a second press resumes watering
    // without a charge.
    if (wateringPaid) {
        ResumeWatering();
        return;
    }
    // Gems change only through the registry; without it nothing is paid, so nothing is watered.
    if (!UIController::instance || !UIController::instance->TrySpendGem(double(gemReduce))) return;
    wateringPaid = true;
    ResumeWatering();
}

void FieldController::ResumeWatering() {
    PostAnim(StatusPlayer::tuoinuoc);
    watering = true;
}

void FieldController::UseAdsHarvest() {
    AdController* ads = AdController::Instance();
    if (!ads) return;
    tb::Handle<FieldController> self(this);
    // The answer comes through a callback, so the field is reached by handle; an unfinished video
    // leaves the time as it was.
    ads->ShowRewardAd([self](bool isEnded) {
        if (!isEnded) {
            ShowNotice(LanguageId::VideoNotCompleted);
            return;
        }
        // The growth ends at the next tick.
        if (FieldController* f = self.Get()) f->time = 1.0f;
    });
}

// ---- The avatar's zone --------------------------------------------------------


void FieldController::OnTriggerEnter(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    playerOnField = true;
    // The avatar's action collider is on only between entering and leaving a field's zone;
    // OnTriggerExit switches it off.
    if (PlayerController* player = Player())
        if (tb::GameObject* action = player->colliderAction.Get()) action->SetActive(true);
    switch (currentStatus) {
        case StatusField::havest:
            PostHarvestButton();
            break;
        case StatusField::growing:
            if (PlayerPrefSave::IdMissionCurrent() < 2) break;
            // Paid already: the avatar picks up its can again and watering is
            // not offered (nor charged) twice; the video stays on offer.
            if (wateringPaid) {
                ResumeWatering();
            } else {
                // Priced on the time left, not the full length: coming back with 15 s of 60 to go
                // costs 1 gem instead of 3.
                gemReduce = GemReduceFor(time);
            }
            PostGrowingButtons();
            break;
        case StatusField::free: {
            const ItemProduct* product = Product();
            tb::Handle<FieldController> self(this);
            PostButton(
                AllActionPlayer::Seed, true,
                [self] {
                    if (FieldController* f = self.Get()) f->StartSowing();
                },
                0, product ? product->icon : std::string());
            break;
        }
    }
}

void FieldController::OnTriggerExit(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    if (PlayerController* player = Player())
        if (tb::GameObject* action = player->colliderAction.Get()) action->SetActive(false);
    PostAnim(StatusPlayer::free);
    // With this false, a growth that ends later ripens the field without posting a harvest button.
    // wateringPaid is left alone, so coming back resumes the paid watering.
    playerOnField = false;
    PostHidePanel();
    watering = false;
}

// ---- Automatic mode -------------------------------------------------------------

void FieldController::Update() {
    if (AutoHarvestManager::instance && AutoHarvestManager::instance->isAuto) Automatic();
}

// Works one tile per interval, in list order, and does nothing while the field grows. Harvesting
// and sowing share autoInterval, which counts down only while some tile has work. With frames of
// 0.25 s, a steady harvest takes one tile every second frame.
void FieldController::Automatic() {
    const float dt = engine().time().deltaTime();
    if (currentStatus == StatusField::havest) {
        for (auto& handle : ListItemOnField) {
            ItemOnField* tile = handle.Get();
            if (!tile || !tile->HasHarvest()) continue;
            autoInterval -= dt;
            if (autoInterval <= 0.0f) {
                tile->AutoHarvest();
                autoInterval = kAutoHarvestInterval;
            }
            // Leaves after the first tile with work, whether or not it was harvested this frame;
            // otherwise each ripe tile would take dt off the shared interval in the same frame.
            return;
        }
    } else if (currentStatus == StatusField::free) {
        for (auto& handle : ListItemOnField) {
            ItemOnField* tile = handle.Get();
            if (!tile || !tile->HasSeed()) continue;
            autoInterval -= dt;
            if (autoInterval <= 0.0f) {
                tile->AutoSeed();
                // Reset to the full interval, so any overshoot of a long frame is dropped rather
                // than sowing several tiles to catch up.
                autoInterval = kAutoSeedInterval;
            }
            return;
        }
    }
}
