/*
 * Runs a set of production lines on one shared countdown and carries their progress over a
 * restart. GetMaterialAndProduce takes the payment and either queues the line or goes through
 * StartProduce into RunCountdown, whose callbacks drive OnRunTick and OnRunComplete; the latter
 * hands over to the first queued line. A line goes from none, through wait if another is running,
 * to inProduce and harvest, and Harvest returns it to none. isProducing and `time` belong to the
 * machine and not to a line, so only one line may run at once. Start builds the timer first, and
 * LoadSaveGame later restores the statuses and advances the queue.
 */
#include "farm/MachineController.h"

#include <algorithm>
#include <cmath>

#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "effects/EffectManager.h"
#include "farm/FieldController.h"
#include "farm/GrowthTimer.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerController.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

constexpr const char* kPlayerTag = "MainPlayer";

void PostChangeProduct() { EventDispatcher::Instance().PostEvent<EventID::OnChangeProduct>(); }

void PostMission(int id) { EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{id, 1}); }

}  // namespace

// Falls back to the global catalogue when the handle yields nothing, as it does before Start has
// filled it. The result can still be null, so callers check it.
const DataManager* MachineController::Data() const {
    if (const DataManager* d = dataManager.Get()) return d;
    return DataManager::instance;
}

const ItemProduct* MachineController::ProductOf(int idProduce) const {
    const DataManager* data = Data();
    if (!data || !ValidLine(idProduce)) return nullptr;
    return data->Product(listProduce[size_t(idProduce)].idProduct);
}

// Relies on at most one line being inProduce; with more, only the first in list order would be
// found.
int MachineController::RunningLine() const {
    for (size_t i = 0; i < listProduce.size(); ++i)
        if (listProduce[i].status == StatusMachine::inProduce) return int(i);
    return -1;
}

// Handles set up by the prefab are pointed at the clone's own objects. What was made at run time
// is cleared instead: BuildTimer and SpawnProduct both return early when their handle is set, so a
// clone that kept them would share the source's timer and laid-out products.
void MachineController::OnCloned(const tb::CloneMap& map) {
    map.Remap(anim);
    map.Remap(objFx);
    map.Remap(collider);
    map.Remap(timerAnchor);
    map.Remap(objReady);
    for (auto& h : listPosProduct) map.Remap(h);
    for (auto& h : productTemplates) map.Remap(h);
    for (ListProduce& line : listProduce) line.objProduct.Reset();
    objTimer.Reset();
    imgTime.Reset();
}

// ---- Start and the catch-up -------------------------------------------------------

void MachineController::Start() {
    // The zone opens with the catch-up, so nobody opens a popup over a
    // machine that has not read its save yet.
    if (tb::Collider* zone = collider.Get()) zone->SetEnabled(false);
    dataManager = DataManager::instance;
    // The timer has to exist before SetWorking(false), which is what hides it until a run starts.
    BuildTimer();
    SetWorking(false);
    RefreshReady();
    engine().scheduler().Timer(*this, tb::Until::Destroyed, kLoadDelay, [this] { LoadSaveGame(); });
}

// Restores the statuses, then spends the seconds away on the saved run and after it on the queue.
// For example, with 30 s left, 100 s away and queued lines of 40 s and 50 s: the saved run ends
// with 70 s over, the 40 s line ends with 30 s over, and the 50 s line resumes with 20 s to go.
void MachineController::LoadSaveGame() {
    if (tb::Collider* zone = collider.Get()) zone->SetEnabled(true);
    loaded_ = true;
    for (size_t i = 0; i < listProduce.size(); ++i) {
        const std::string saved = GetValueStringFollowPosition(kStatusKey + std::to_string(i), "");
        // Text that names no known status leaves the line as it was, which is none by default.
        if (auto s = ParseStatusText<StatusMachine>(saved, kStatusMachineNames)) listProduce[i].status = *s;
    }
    // A moment in the future (the clock was set back) counts as no time away:
    // a run never grows longer than it was.
    const int away = std::max(0, CurrencyManager::Offline(PlayerPrefSave::TimeExit()));

    // If no line was saved as running, the first queued one is treated as the current run and
    // takes the saved seconds as its own.
    int running = RunningLine();
    if (running < 0)
        for (size_t i = 0; i < listProduce.size() && running < 0; ++i)
            if (listProduce[i].status == StatusMachine::wait) running = int(i);

    if (running >= 0) {
        const float left = GetValueFloatFollowPosition(kTimeKey, 0.0f);
        if (left < float(away)) {
            // The run ended while the game was closed; what is left over
            // runs the queue in list order.
            listProduce[size_t(running)].status = StatusMachine::harvest;
            float rest = float(away) - left;
            bool started = false;
            for (size_t i = 0; i < listProduce.size(); ++i) {
                if (listProduce[i].status != StatusMachine::wait) continue;
                const ItemProduct* product = ProductOf(int(i));
                const float length = product ? product->timeProduce : 0.0f;
                // A queued line is finished only if its whole length fits in the remaining time.
                // The first one that doesn't fit becomes the current run, and the lines behind it
                // stay queued.
                if (length < rest) {
                    listProduce[i].status = StatusMachine::harvest;
                    rest -= length;
                } else {
                    StartProduceOffline(int(i), length - rest);
                    started = true;
                    break;
                }
            }
            // Nothing was left to run, so the next produce press must start its line at once and
            // not queue it.
            if (!started) isProducing = false;
        } else {
            StartProduceOffline(running, left - float(away));
        }
    } else {
        isProducing = false;
    }
    // Covers both the lines finished during the catch-up, whose new status is not saved yet, and
    // those already saved as harvest, whose products have to be laid out again after a restart.
    for (size_t i = 0; i < listProduce.size(); ++i) {
        if (listProduce[i].status != StatusMachine::harvest) continue;
        SaveStatus(int(i));
        SpawnProduct(int(i));
    }
    RefreshReady();
}

// ---- Producing ----------------------------------------------------------------------

void MachineController::GetMaterialAndProduce(int idProduce) {
    if (!ValidLine(idProduce)) return;
    ListProduce& line = listProduce[size_t(idProduce)];
    // Only an idle line starts; a queued or running one has been paid already.
    if (line.status != StatusMachine::none) return;
    // All materials are checked before any is taken, so a refused start costs nothing. With 3
    // needed and 1 in stock, the message asks for 2 pieces; only the first short material is
    // reported.
    for (const ItemMaterial& m : line.itemMaterials) {
        const int stock = PlayerPrefSave::GetTotalProduct(m.id);
        if (stock < m.totalNeed) {
            idProductMissing = m.id;
            totalProductMissing = m.totalNeed - stock;
            EventDispatcher::Instance().PostEvent<EventID::OnBuyMoreProduct>(
                MessageBuyMoreProduct{idProductMissing, totalProductMissing, {}});
            return;
        }
    }
    for (const ItemMaterial& m : line.itemMaterials) {
        PlayerPrefSave::ChangeTotalProduct(m.id, -m.totalNeed);
        PostChangeProduct();
    }
    // The materials are already paid at this point, so a queued line can later be started by
    // AutoProduce without looking at the stock again.
    if (isProducing) {
        line.status = StatusMachine::wait;
        SaveStatus(idProduce);
    } else {
        StartProduce(idProduce);
    }
    AnalyticManager::LogEventproduce_button(line.idProduct);
}

// Reports the mission when the run really starts, not when the line is queued. The countdown runs
// for `length`, which the tutorial shortens to 2 s, while the fill is set from the product's full
// time and so opens empty.
void MachineController::StartProduce(int idProduce) {
    if (!ValidLine(idProduce)) return;
    PostMission(kMissionProduce);
    const ItemProduct* product = ProductOf(idProduce);
    const float whole = product ? product->timeProduce : 0.0f;
    const float length = PlayerPrefSave::IdMissionCurrent() < kTutorialRunMission ? kTutorialRunSeconds : whole;
    RunCountdown(idProduce, length, whole);
}

// Resumes a run with its remaining seconds, without mission progress or the tutorial's shortening.
// With 20 s left of a 60 s product the fill opens at (60 - 20) / 60, about 0.67.
void MachineController::StartProduceOffline(int idProduce, float timeRemain) {
    if (!ValidLine(idProduce)) return;
    RunCountdown(idProduce, timeRemain, timeRemain);
}

// Common path of both starts. The caller must have checked idProduce, since the line is indexed
// here without a test. `length` is what the countdown runs for, `startTimeCD` what the fill and
// the line's timeCD begin with.
void MachineController::RunCountdown(int idProduce, float length, float startTimeCD) {
    isProducing = true;
    listProduce[size_t(idProduce)].status = StatusMachine::inProduce;
    SaveStatus(idProduce);
    SetWorking(true);
    if (anim) anim->SetTrigger("produce");
    const ItemProduct* product = ProductOf(idProduce);
    if (tb::GameObject* timer = objTimer.Get())
        if (auto* view = timer->GetComponent<GrowthTimer>()) {
            view->SetIcon(product ? product->icon : std::string());
            view->SetSecondsLeft(length);
        }
    if (tb::Image* fill = imgTime.Get()) {
        // A tween left from the last tick of the previous run would otherwise go on pulling the
        // fill away from the value set below.
        tb::KillTweensOf(*fill);
        const float whole = product ? product->timeProduce : 0.0f;
        fill->fillAmount = whole > 0.0f ? std::clamp((whole - startTimeCD) / whole, 0.0f, 1.0f) : 0.0f;
    }
    // The callbacks hold a handle and not `this`, so one that fires after the machine is destroyed
    // finds nothing and does no harm.
    tb::Handle<MachineController> self(this);
    StartCountDownTime(
        length,
        [self, idProduce] {
            if (MachineController* m = self.Get()) m->OnRunComplete(idProduce);
        },
        [self, idProduce, startTimeCD] {
            if (MachineController* m = self.Get()) m->listProduce[size_t(idProduce)].timeCD = startTimeCD;
        },
        [self, idProduce] {
            if (MachineController* m = self.Get()) m->OnRunTick(idProduce);
        });
    // Saved at once, not only from the first tick: a restart within that
    // first second would otherwise read the previous run's last value (0)
    // and take this run for finished.
    SaveFollowPosition(kTimeKey, time);
}

// Copies the shared countdown into the line, the fill, the timer text and the save, so a restart
// resumes from the last tick.
void MachineController::OnRunTick(int idProduce) {
    ListProduce& line = listProduce[size_t(idProduce)];
    line.timeCD = time;
    const ItemProduct* product = ProductOf(idProduce);
    const float whole = product ? product->timeProduce : 0.0f;
    if (tb::Image* fill = imgTime.Get()) {
        // With 45 s left of 60 s the target is 0.25. A product without a length counts as full,
        // which also avoids dividing by zero. The one-second tween makes the fill glide to the
        // target instead of jumping.
        const float target = whole > 0.0f ? std::clamp((whole - line.timeCD) / whole, 0.0f, 1.0f) : 1.0f;
        tb::KillTweensOf(*fill);
        tb::TweenFloat(
            *fill, &tb::Image::fillAmount, [](tb::Image& i, float v) { i.fillAmount = v; }, target, 1.0f);
    }
    if (tb::GameObject* timer = objTimer.Get())
        if (auto* view = timer->GetComponent<GrowthTimer>()) view->SetSecondsLeft(time);
    SaveFollowPosition(kTimeKey, time);
}

// The order matters: the finished line is closed and the machine put to rest before AutoProduce,
// because a queued line switches the animation, effect and timer on again. Resting afterwards
// would hide them during the new run.
void MachineController::OnRunComplete(int idProduce) {
    if (anim) anim->SetTrigger("idle");
    SetWorking(false);
    listProduce[size_t(idProduce)].status = StatusMachine::harvest;
    listProduce[size_t(idProduce)].timeCD = 0.0f;
    SaveStatus(idProduce);
    SpawnProduct(idProduce);
    AutoProduce();
    RefreshReady();
}

// isProducing stays true while one run hands over to the next and is cleared only when no line is
// waiting.
void MachineController::AutoProduce() {
    for (size_t i = 0; i < listProduce.size(); ++i)
        if (listProduce[i].status == StatusMachine::wait) {
            StartProduce(int(i));
            return;
        }
    isProducing = false;
}

// Shortens the countdown instead of calling OnRunComplete, so the run ends by its usual path with
// saving, layout and queue. No gems are deducted here; without a countdown the call does nothing.
void MachineController::UseGem() {
    if (IsCountingDown()) time = 1.0f;
}

// Lays out the finished piece as a pooled copy of the line's template. Without a template or a
// spot nothing appears, but the line stays in harvest and can still be collected.
void MachineController::SpawnProduct(int idProduce) {
    if (!ValidLine(idProduce)) return;
    ListProduce& line = listProduce[size_t(idProduce)];
    if (line.objProduct) return;  // laid out already
    tb::GameObject* templ = size_t(idProduce) < productTemplates.size() ? productTemplates[size_t(idProduce)].Get()
                                                                        : nullptr;
    tb::GameObject* spot = size_t(idProduce) < listPosProduct.size() ? listPosProduct[size_t(idProduce)].Get()
                                                                     : nullptr;
    if (!templ || !spot) return;
    tb::GameObject* copy = SCR_Pool::GetFreeObject(*templ);
    if (!copy) return;
    copy->SetParent(spot, false);
    copy->transform().SetLocalPosition(glm::vec3(0.0f));
    copy->SetActive(true);
    line.objProduct = copy;
}

// ---- Collecting -------------------------------------------------------------------

void MachineController::Harvest(int idProduce) {
    if (!ValidLine(idProduce)) return;
    ListProduce& line = listProduce[size_t(idProduce)];
    if (line.status != StatusMachine::harvest) return;
    // Effects start from the laid-out product, else from the line's spot, else from the machine
    // itself. The position is read before the product is hidden and its handle cleared.
    glm::vec3 at = transform().position();
    if (tb::GameObject* product = line.objProduct.Get()) {
        at = product->transform().position();
    } else if (size_t(idProduce) < listPosProduct.size()) {
        if (tb::GameObject* spot = listPosProduct[size_t(idProduce)].Get()) at = spot->transform().position();
    }
    if (EffectManager* fx = EffectManager::instance) {
        fx->SpawnFxProductOnUI(at, line.idProduct);
        fx->SpawnFxExpOnUI(at);
        fx->SpawnFxTxtCount(at);
    }
    // The copy came from the pool, so it is switched off and not destroyed.
    if (tb::GameObject* product = line.objProduct.Get()) product->SetActive(false);
    line.objProduct.Reset();
    line.status = StatusMachine::none;
    SaveStatus(idProduce);

    PlayerPrefSave::ChangeTotalProduct(line.idProduct, 1);
    PostChangeProduct();

    float exp = kCollectMissionExp;
    // Experience comes from the machine's own idProduct, not from the line's product, so every
    // line pays the same. The current mission is read before this collection is reported below,
    // since that report may move the mission on.
    if (PlayerPrefSave::IdMissionCurrent() != kCollectMission) {
        const DataManager* data = Data();
        const ItemProduct* source = data ? data->Product(idProduct) : nullptr;
        exp = source ? source->exp : 0.0f;
    }
    EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(exp);
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundCollect);
    AnalyticManager::LogEventcollect_button(line.idProduct);
    PostMission(kMissionCollect);
    RefreshReady();
}

// ---- Looks ------------------------------------------------------------------------

void MachineController::SaveStatus(int idProduce) {
    SaveFollowPosition(kStatusKey + std::to_string(idProduce),
                       StatusText(listProduce[size_t(idProduce)].status, kStatusMachineNames));
}

void MachineController::SetWorking(bool working) {
    if (tb::GameObject* fx = objFx.Get()) fx->SetActive(working);
    if (tb::GameObject* timer = objTimer.Get()) timer->SetActive(working);
}

// Has to be called after any change into or out of harvest, as the mark is not updated by itself.
void MachineController::RefreshReady() {
    tb::GameObject* mark = objReady.Get();
    if (!mark) return;
    const bool ready = std::any_of(listProduce.begin(), listProduce.end(),
                                   [](const ListProduce& l) { return l.status == StatusMachine::harvest; });
    mark->SetActive(ready);
}

// Does nothing if a timer exists already. Without an anchor the machine still works, as the other
// methods check both timer handles before use.
void MachineController::BuildTimer() {
    if (objTimer) return;
    tb::GameObject* anchor = timerAnchor.Get();
    if (!anchor) return;
    GrowthTimer* made = GrowthTimer::CreateOnFarm(*anchor, std::string());
    if (!made) return;
    GrowthTimer& timer = *made;
    timer.gameObject().SetName("MachineTimer");
    objTimer = &timer.gameObject();
    imgTime = timer.fill.Get();
}

void MachineController::OnDestroy() {
    // The timer lives on the canvas: it goes with the machine.
    if (tb::GameObject* timer = objTimer.Get()) engine().scenes().Destroy(*timer);
}

// ---- The avatar's zone ------------------------------------------------------------

void MachineController::OnTriggerEnter(tb::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return;
    const PlayerController* player = FieldController::Player();
    // The player's own colliderAction object is ignored. OnTriggerExit applies the same filter, so
    // that object leaving the zone doesn't hide the popup while the avatar is still inside.
    if (player && player->colliderAction.Get() == &other.gameObject()) return;
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIMachine>(MessageUIMachine{this});
}

void MachineController::OnTriggerExit(tb::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return;
    const PlayerController* player = FieldController::Player();
    if (player && player->colliderAction.Get() == &other.gameObject()) return;
    EventDispatcher::Instance().PostEvent<EventID::OnHideUIMachine>();
}
