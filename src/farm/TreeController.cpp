#include "farm/TreeController.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "effects/EffectManager.h"
#include "farm/AutoHarvestManager.h"
#include "farm/FieldController.h"
#include "farm/GrowthTimer.h"
#include "platform/input/Input.h"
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
#include "rewards/AdOverlay.h"
#include "ui/AudioManager.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {


void PostHidePanel() { EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(MessageUIAction{}); }

void PostButton(AllActionPlayer button, bool alone, std::function<void()> action, int32_t count = 0) {
    MessageUIAction m;
    m.isShow = true;
    m.isShowOne = alone;
    m.actionPlayer = button;
    m.action = std::move(action);
    m.count = count;
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIAction>(m);
}

void PostHint(bool show) { EventDispatcher::Instance().PostEvent<EventID::OnShowUITree>(show); }

void SetActive(const tb::Handle<tb::GameObject>& h, bool on) {
    if (tb::GameObject* o = h.Get()) o->SetActive(on);
}

}  // namespace

const ItemProduct* TreeController::Product() const {
    const DataManager* data = dataManager.Get();
    if (!data) data = DataManager::instance;
    return data ? data->Product(idProduct) : nullptr;
}

float TreeController::TimeProduce() const {
    const ItemProduct* product = Product();
    return product ? product->timeProduce : 0.0f;
}

int TreeController::FruitsOnTree() const {
    int n = 0;
    for (const auto& h : listFruitOnTree)
        if (const tb::GameObject* f = h.Get(); f && f->activeSelf()) ++n;
    return n;
}

void TreeController::OnCloned(const tb::CloneMap& map) {
    map.Remap(objShake);
    map.Remap(prefFruit);
    map.Remap(CameraView);
    map.Remap(timerAnchor);
    map.Remap(readyMark);
    for (auto& f : listFruitOnTree) map.Remap(f);
    fruitTemp.clear();
    // The pill lives on the canvas: each tree makes its own.
    objTimer.Reset();
    imgTimer.Reset();
}

// ---- Start and load ---------------------------------------------------------

void TreeController::Start() {
    dataManager = DataManager::instance;
    ShowFruits(false);
    BuildTimer();
    ShowTimer(false);
    LoadSaveGame();
    RefreshReadyMark();
}

void TreeController::LoadSaveGame() {
    const std::string saved = GetValueStringFollowPosition(kStatusKey, "");
    if (saved.empty()) {
        // A new tree starts growing at once.
        GrowTree(TimeProduce());
        return;
    }
    statusTree = ParseStatusText<StatusTree>(saved, kStatusTreeNames).value_or(StatusTree::growing);
    if (statusTree == StatusTree::growing) {
        GrowTree(GetValueFloatFollowPosition(kTimeKey, 0.0f));
    } else {
        ShowFruits(true);
    }
}

void TreeController::BuildTimer() {
    if (objTimer) return;
    tb::GameObject* anchor = timerAnchor.Get();
    if (!anchor) return;
    const ItemProduct* product = Product();
    GrowthTimer* made = GrowthTimer::CreateOnFarm(*anchor, product ? product->icon : std::string());
    if (!made) return;
    GrowthTimer& timer = *made;
    objTimer = &timer.gameObject();
    imgTimer = timer.fill.Get();
}

void TreeController::OnDestroy() {
    if (tb::GameObject* timer = objTimer.Get()) engine().scenes().Destroy(*timer);
}

// ---- Growth -----------------------------------------------------------------

void TreeController::GrowTree(float timeGrow) {
    statusTree = StatusTree::growing;
    SaveFollowPosition(kStatusKey, StatusText(statusTree, kStatusTreeNames));
    ShowTimer(true);
    CountDownTime.Dispose();
    tb::Handle<TreeController> self(this);
    StartCountDownTime(
        timeGrow,
        [self] {
            if (TreeController* t = self.Get()) t->Ripen();
        },
        {},
        [self] {
            if (TreeController* t = self.Get()) t->OnGrowthTick();
        });
    // The pill and "timeGrow" at once, not only from the first tick: a
    // restart within that first second would otherwise resume from the last
    // growth's remainder (0, or below after rain) and ripen for free.
    OnGrowthTick();
    RefreshReadyMark();
    if (playerOnField) {
        PostHidePanel();
        gemReduce = FieldController::GemReduceFor(time);
        PostGrowingButtons();
    }
}

void TreeController::OnGrowthTick() {
    if (statusTree != StatusTree::growing) return;
    SaveFollowPosition(kTimeKey, time);
    const float whole = TimeProduce();
    const float done = whole > 0.0f ? std::clamp((whole - time) / whole, 0.0f, 1.0f) : 1.0f;
    if (tb::Image* fill = imgTimer.Get()) fill->fillAmount = done;
    if (tb::GameObject* timer = objTimer.Get())
        if (auto* view = timer->GetComponent<GrowthTimer>()) view->SetSecondsLeft(std::max(time, 0.0f));
}

void TreeController::Ripen() {
    statusTree = StatusTree::havest;
    if (AutoHarvestManager::instance && AutoHarvestManager::instance->isAuto) StartHarvest(false);
    SaveFollowPosition(kStatusKey, StatusText(statusTree, kStatusTreeNames));
    ShowFruits(true);
    ShowTimer(false);
    RefreshReadyMark();
    if (playerOnField) PostHarvestButton();
}

// ---- Finishing early ----------------------------------------------------------

void TreeController::ReduceTimeByGem() {
    // Only a growth still more than one tick from its end is worth paying
    // for: a second press before the tree ripens charges nothing.
    if (statusTree != StatusTree::growing || !IsCountingDown() || time <= 1.0f) return;
    gemReduce = FieldController::GemReduceFor(time);
    // The registry pays in full or shows the shortfall (and changes nothing).
    if (!UIController::instance || !UIController::instance->TrySpendGem(double(gemReduce))) return;
    FinishGrowth();
}

void TreeController::ReduceTimeByAds() {
    if (statusTree != StatusTree::growing || !IsCountingDown()) return;
    AdController* ads = AdController::Instance();
    if (!ads) return;
    tb::Handle<TreeController> self(this);
    ads->ShowRewardAd([self](bool isEnded) {
        if (!isEnded) {
            if (NotiManager::instance && LanguageManager::instance)
                NotiManager::instance->ShowNoti(LanguageManager::instance->GetValueLanguage(LanguageId::VideoNotCompleted));
            return;
        }
        TreeController* t = self.Get();
        if (t && t->statusTree == StatusTree::growing && t->IsCountingDown()) t->FinishGrowth();
    });
}

void TreeController::FinishGrowth() {
    // The growth ends at the next tick; the buttons go until the harvest is offered.
    time = 1.0f;
    if (playerOnField) PostHidePanel();
}

// ---- The avatar's zone ----------------------------------------------------------


void TreeController::OnTriggerEnter(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    playerOnField = true;
    if (statusTree == StatusTree::growing) {
        PostHidePanel();
        gemReduce = FieldController::GemReduceFor(time);
        PostGrowingButtons();
    } else {
        PostHarvestButton();
    }
}

void TreeController::OnTriggerExit(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    playerOnField = false;
    PostHidePanel();
    PostHint(false);
    // A harvest under way goes on: taps anywhere still shake the tree.
    SetCloseUp(false);
}

void TreeController::PostGrowingButtons() {
    tb::Handle<TreeController> self(this);
    PostButton(
        AllActionPlayer::ReduceTimeFruitGem, false,
        [self] {
            if (TreeController* t = self.Get()) t->ReduceTimeByGem();
        },
        gemReduce);
    PostButton(AllActionPlayer::ReduceTimeFruitAds, false, [self] {
        if (TreeController* t = self.Get()) t->ReduceTimeByAds();
    });
}

void TreeController::PostHarvestButton() {
    tb::Handle<TreeController> self(this);
    PostButton(AllActionPlayer::HarvestTree, true, [self] {
        if (TreeController* t = self.Get()) t->ActionHarvest();
    });
}

// ---- The harvest game ---------------------------------------------------------------

void TreeController::ActionHarvest() {
    if (statusTree != StatusTree::havest) return;
    StartHarvest(true);
}

void TreeController::StartHarvest(bool closeUp) {
    // Pressing harvest again (or on a tree auto-harvest already shakes)
    // keeps the fruits fallen so far: starting over would drop them twice.
    if (!isActionHarvest) {
        isActionHarvest = true;
        idHarvest = 0;
        fruitTemp.clear();
    }
    if (closeUp) {
        PostHint(true);
        SetCloseUp(true);
    }
    RefreshReadyMark();
}

bool TreeController::TappedThisFrame() const {
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    if (!input) return false;
    // Under a video the keys and the screen belong to the video.
    if (AdOverlay::VideoOnScreen(engine())) return false;
    // Space, or a controller's A (the input layer reads it as Space).
    if (input->GetKeyDown(tb::Key::Space)) return true;
    // A tap anywhere on the farm; one that a button or popup took is the
    // button's (the harvest button's own press starts the game, it is no shake).
    return input->Pointer().pressed && !ui->ConsumedPointerThisFrame();
}

void TreeController::Update() {
    const bool autoHarvest = AutoHarvestManager::instance && AutoHarvestManager::instance->isAuto;
    if (autoHarvest && !isActionHarvest && statusTree == StatusTree::havest) StartHarvest(false);
    if (!isActionHarvest) return;
    if (!autoHarvest && !TappedThisFrame()) return;
    Shake();
    const double now = engine().time().time();
    if (now - timeTemp <= double(timeTap)) return;
    timeTemp = now;
    if (idHarvest < int(listFruitOnTree.size())) {
        DropFruit();
    } else {
        EndHarvest();
    }
}

void TreeController::Shake() {
    rd = isLeft ? engine().random().Range(-5.0f, -1.0f) : engine().random().Range(1.0f, 5.0f);
    isLeft = !isLeft;
    tb::GameObject* shake = objShake.Get();
    if (!shake) return;
    tb::Transform& t = shake->transform();
    // Each shake leans from the upright pose, so quick taps never add up to a tilt.
    tb::KillTweensOf(t);
    const glm::quat lean = glm::angleAxis(glm::radians(rd), glm::vec3(0.0f, 0.0f, 1.0f));
    tb::TweenLocalRotate(t, lean, kShakeSeconds).OnComplete([h = objShake] {
        if (tb::GameObject* o = h.Get()) tb::TweenLocalRotate(o->transform(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), kShakeBackSeconds);
    });
}

void TreeController::DropFruit() {
    tb::GameObject* hanging = listFruitOnTree[size_t(idHarvest)].Get();
    ++idHarvest;
    tb::GameObject* templ = prefFruit.Get();
    if (hanging && templ) {
        if (tb::GameObject* fruit = SCR_Pool::GetFreeObject(*templ)) {
            fruit->transform().SetPosition(hanging->transform().position());
            fruit->transform().SetRotation(hanging->transform().rotation());
            fruitTemp.emplace_back(fruit);
        }
    }
    if (hanging) hanging->SetActive(false);
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundFruit);
}

void TreeController::EndHarvest() {
    isActionHarvest = false;
    SetCloseUp(false);
    PlayerPrefSave::ChangeTotalProduct(idProduct, int(fruitTemp.size()));
    EventDispatcher::Instance().PostEvent<EventID::OnChangeProduct>();
    StartCoroutine(effectHarvest(fruitTemp));
    PostHint(false);
    // The fruit's experience, once per harvest whatever the number of fruits.
    if (const ItemProduct* product = Product()) EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(product->exp);
    GrowTree(TimeProduce());
}

tb::Routine TreeController::effectHarvest(std::vector<tb::Handle<tb::GameObject>> fruits) {
    for (const auto& h : fruits) {
        tb::GameObject* fruit = h.Get();
        if (!fruit) continue;
        const glm::vec3 at = fruit->transform().position();
        // Hidden, it is free for the pool again.
        fruit->SetActive(false);
        if (EffectManager* fx = EffectManager::instance) {
            fx->SpawnFxProductOnUI(at, idProduct);
            fx->SpawnFxExpOnUI(at);
            fx->SpawnFxTxtCount(at);
        }
        co_await tb::WaitSeconds(kEffectStep);
    }
}

// ---- Looks ----------------------------------------------------------------------------

void TreeController::ShowFruits(bool shown) {
    for (const auto& f : listFruitOnTree) SetActive(f, shown);
}

void TreeController::ShowTimer(bool shown) { SetActive(objTimer, shown); }

void TreeController::SetCloseUp(bool live) { SetActive(CameraView, live); }

void TreeController::RefreshReadyMark() {
    SetActive(readyMark, statusTree == StatusTree::havest && !isActionHarvest);
}
