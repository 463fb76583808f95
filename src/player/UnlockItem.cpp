/*
 * Takes a lot from locked to unlocked, with the flag and the remaining price saved under the
 * object's name as the state that outlives a run. Start reads both and draws the lot. Entering the
 * zone starts a repeating PayTick; leaving the zone or paying the last slice stops it. On that
 * last slice PayTick writes the flag first and then lets CheckUnlock switch the scene objects from
 * it. A level-up event redraws the sign but starts no payment.
 */
#include "player/UnlockItem.h"

#include <algorithm>
#include <cmath>

#include "core/CurrencyManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "effects/EffectManager.h"
#include "effects/ProjectedText.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
#include "player/CameraOverview.h"
#include "player/PlayerController.h"
#include "rewards/AdController.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

constexpr float kGrowSeconds = 0.6f;

void SetActive(const tb::Handle<tb::GameObject>& object, bool active) {
    if (tb::GameObject* o = object.Get()) o->SetActive(active);
}

// Field and Tree share the default sound 6.
int UnlockSound(TypeUnlock type) {
    switch (type) {
        case TypeUnlock::Factory:
            return 7;
        case TypeUnlock::Animal:
            return 5;
        default:
            return 6;
    }
}

}  // namespace

// Written out by hand, so a field missing from this list starts at its default in a copy. started_
// is left out on purpose: the copy ignores level-ups until its own Start has read the save.
UnlockItem::UnlockItem(const UnlockItem& other)
    : Component(other),
      collider(other.collider),
      typeUnlock(other.typeUnlock),
      price(other.price),
      levelUnlock(other.levelUnlock),
      objUnlock(other.objUnlock),
      objLock(other.objLock),
      listUnlockFollow(other.listUnlockFollow),
      listLockFollow(other.listLockFollow),
      originPrice(other.originPrice),
      isTut(other.isTut) {}

// Asks the save on each call and keeps no flag of its own, so lots with the same name unlock
// together.
bool UnlockItem::IsUnlocked() const { return PlayerPrefSave::CheckUnlockItem(Name()); }

void UnlockItem::Start() {
    // Must come before CheckUnlock, which reads this flag back.
    if (isTut) PlayerPrefSave::UnlockItem(Name());
    // Keeps the full price before the saved remainder replaces it below. A lot of 250 with 100
    // left to pay gets originPrice 250 and price 100.
    originPrice = static_cast<int>(price);
    if (!collider) collider = gameObject().GetComponent<tb::Collider>();
    CheckUnlock();
    price = PlayerPrefSave::GetPrice(Name(), price);
    started_ = true;
    // Runs after CheckUnlock, which shows the sign of any locked lot; this call hides it again
    // when the level is still too far off. It does nothing unless started_ is set.
    OnLevelUp();
}

void UnlockItem::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnLevelUp>(this, &UnlockItem::OnLevelUp);
    EventDispatcher::Instance().RegisterListener<EventID::ViewCameraFollowName>(this,
                                                                                &UnlockItem::ViewCameraFollowName);
}

void UnlockItem::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnLevelUp>(this, &UnlockItem::OnLevelUp);
    EventDispatcherExtension::RemoveListener<EventID::ViewCameraFollowName>(this, &UnlockItem::ViewCameraFollowName);
}

// Derives the zone, the sign, the facility and both follow lists from the saved flag alone, so the
// flag has to be written before this is called.
void UnlockItem::CheckUnlock() {
    const bool unlocked = IsUnlocked();
    if (tb::Collider* zone = collider.Get()) zone->SetEnabled(!unlocked);
    SetActive(objLock, !unlocked);
    SetActive(objUnlock, unlocked);
    for (const auto& o : listUnlockFollow) SetActive(o, unlocked);
    for (const auto& o : listLockFollow) SetActive(o, !unlocked);
    if (unlocked)
        if (AdController* ads = AdController::Instance()) ads->ShowMidGameAd();
}

// Returns null when the sign is gone, has too few children or the child carries no text, so
// callers test the result.
ProjectedText* UnlockItem::Label(int child) const {
    tb::GameObject* lock = objLock.Get();
    if (!lock || int(lock->children().size()) <= child) return nullptr;
    return lock->children()[size_t(child)]->GetComponent<ProjectedText>();
}

void UnlockItem::OnLevelUp() {
    // Before Start the saved remaining price is not read yet.
    if (!started_) return;
    const int level = PlayerPrefSave::LevelCurrent();
    ProjectedText* txtPrice = Label(1);
    ProjectedText* txtLevel = Label(2);
    if (level < levelUnlock) {
        if (txtPrice) txtPrice->gameObject().SetActive(false);
        if (txtLevel) {
            txtLevel->gameObject().SetActive(true);
            LanguageManager* language = LanguageManager::instance;
            if (language) txtLevel->font = language->GetFontOutLine();
            txtLevel->text = (language ? language->GetValueLanguage(kTextLevel) : std::string("Level")) + " " +
                             std::to_string(levelUnlock);
        }
    } else {
        if (txtPrice) {
            txtPrice->gameObject().SetActive(true);
            txtPrice->text = CurrencyManager::Convert(price);
        }
        if (txtLevel) txtLevel->gameObject().SetActive(false);
    }
    // The sign appears one level ahead. With levelUnlock 5 it is hidden at level 3, reads "Level
    // 5" at level 4 and shows the price from level 5 on.
    if (!IsUnlocked()) SetActive(objLock, level >= levelUnlock - 1);
}

std::string UnlockItem::PriceText() const {
    const ProjectedText* t = Label(1);
    // activeInHierarchy also covers a hidden sign, whose labels may still be switched on
    // themselves.
    return t && t->gameObject().activeInHierarchy() ? t->text : std::string();
}

std::string UnlockItem::LevelText() const {
    const ProjectedText* t = Label(2);
    return t && t->gameObject().activeInHierarchy() ? t->text : std::string();
}


void UnlockItem::OnTriggerEnter(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other) || IsUnlocked()) return;
    // The level is tested on entry only: reaching it inside does not start paying.
    if (PlayerPrefSave::LevelCurrent() < levelUnlock) return;
    // Ends a tick left from an earlier entry, so two ticks never charge the same lot at once.
    disposable.Dispose();
    disposable = engine().scheduler().Interval(*this, tb::Until::Destroyed, kTickSeconds, [this] { PayTick(); });
}

void UnlockItem::OnTriggerExit(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    // The offer is closed only if this stay opened it; clearing the flag lets the next stay open
    // it again.
    if (isShowReward) EventDispatcher::Instance().PostEvent<EventID::OnHideRewardGold>();
    isShowReward = false;
    disposable.Dispose();
}

// Takes one slice from the gold and the price, unlocks the lot when the price is used up, then
// redraws and saves the remainder. With nothing to take, it opens the gold offer instead.
void UnlockItem::PayTick() {
    if (IsUnlocked()) {
        disposable.Dispose();
        return;
    }
    const double gold = PlayerPrefSave::Gold();
    const double slice = CurrencyManager::ReduceMoney(price, gold);
    if (slice > 0.0) {
        // A slice may be larger than a fraction of a coin left (a price of 0
        // still takes a slice of 1): the balance floors at 0, as a change does.
        const double paid = std::min(slice, gold);
        if (UIController* ui = UIController::instance) {
            // A refused spend leaves before the price changes, so the lot gains nothing that was
            // not paid for.
            if (!ui->TrySpendGold(paid)) return;
        } else {
            PlayerPrefSave::SetGold(gold - paid);
        }
        // The price drops by the whole slice even when less gold was left: with 0.4 gold and a
        // slice of 1, the balance loses 0.4 and the price 1.
        price -= float(slice);
        if (EffectManager* fx = EffectManager::instance)
            if (GameManager::instance)
                if (tb::GameObject* avatar = GameManager::instance->player.Get())
                    fx->SpawnGold(*avatar, gameObject(), kCoinSeconds);
        if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundCoin);
        // A remainder below one coin counts as paid, so 0.4 left over unlocks the lot.
        if (price < 1.0f) {
            if (Name() == kHenHouse)
                EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{kMissionHenHouse, 1});
            if (Name() == kBakery)
                EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{kMissionBakery, 1});
            PlayerPrefSave::UnlockItem(Name());
            if (AudioManager::instance) AudioManager::instance->PlaySound(UnlockSound(typeUnlock));
            CheckUnlock();
            for (const auto& o : listLockFollow) SetActive(o, false);
            // Logs originPrice because price is below 1 by now.
            AnalyticManager::LogEventUnlockFacilty(Name(), originPrice);
            if (EffectManager* fx = EffectManager::instance) {
                const auto& children = gameObject().children();
                const glm::vec3 at = children.size() > 1 ? children[1]->transform().position() : transform().position();
                fx->SpawnFx(EffectManager::kFxUnlock, at, nullptr);
            }
            if (tb::GameObject* facility = objUnlock.Get()) GrowIn(*facility);
            StepAvatarOut();
            disposable.Dispose();
        }
    } else if (!isShowReward) {
        isShowReward = true;
        EventDispatcher::Instance().PostEvent<EventID::OnRewardGold>();
    }
    if (ProjectedText* t = Label(1)) t->text = CurrencyManager::Convert(price);
    // Also reached on the tick that unlocks and on ticks without gold.
    PlayerPrefSave::SavePrice(Name(), price);
}

void UnlockItem::ViewCameraFollowName(const std::string& name) {
    // The event reaches each enabled lot, and the name picks the one that answers.
    if (name != Name()) return;
    if (CameraOverview* camera = CameraOverview::instance) camera->ViewTargetTutorial(transform());
}

// Tests the avatar in the lot's own space, so a rotated lot works too. Only x and z count. With
// center z 0 and size z 4, the half size is 2 and the avatar lands at local z 2 + 1 = 3, keeping
// its local x and its world height.
bool UnlockItem::StepAvatarOut() {
    // Fields are walked on: only pens, machines and trees stand in the way.
    if (typeUnlock == TypeUnlock::Field) return false;
    auto* zone = dynamic_cast<tb::BoxCollider*>(collider.Get());
    tb::GameObject* avatar = GameManager::instance ? GameManager::instance->player.Get() : nullptr;
    if (!zone || !avatar) return false;
    const glm::vec3 local = transform().InverseTransformPoint(avatar->transform().position());
    const glm::vec3 half = zone->size * 0.5f;
    if (std::fabs(local.x - zone->center.x) > half.x || std::fabs(local.z - zone->center.z) > half.z) return false;
    const glm::vec3 out =
        transform().TransformPoint({local.x, 0.0f, zone->center.z + half.z + kStepOut});
    avatar->transform().SetPosition({out.x, avatar->transform().position().y, out.z});
    return true;
}

void UnlockItem::GrowIn(tb::GameObject& facility) {
    // Without tweens running the facility simply stands there at full size.
    if (!tb::TweenManager::Of(facility.engine())) return;
    tb::Transform& t = facility.transform();
    // Read before the scale is set to zero, or the tween would have no size to grow to. OutBack
    // overshoots the full size a little and then settles on it.
    const glm::vec3 full = t.localScale();
    t.SetLocalScale(glm::vec3(0.0f));
    tb::TweenScale(t, full, kGrowSeconds).SetEase(tb::Ease::OutBack);
}

void UnlockItem::OnCloned(const tb::CloneMap& map) {
    map.Remap(collider);
    map.Remap(objUnlock);
    map.Remap(objLock);
    // Taken by reference so that the handles in the list itself are remapped.
    for (auto& o : listUnlockFollow) map.Remap(o);
    for (auto& o : listLockFollow) map.Remap(o);
}
