/*
 * Moves a tile between bare, sown and ripe for three kinds of caller: the avatar's collider, a
 * farm worker's collider and the field's automatic mode. Each path checks the looks or onTree
 * first, changes the tile, saves it, and in most cases then tells the field so that it can test
 * whether its own status should change. onTree is the saved truth about the crop. The looks are
 * not saved; StatusItemOnField derives them from onTree and the field's status.
 */
#include "farm/ItemOnField.h"

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "farm/FieldController.h"
#include "farm/FieldEffects.h"
#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "player/PlayerController.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {
constexpr const char* kPlayerTag = "MainPlayer";
constexpr const char* kStaffTag = "FarmStaff";
}  // namespace

// Points the handles at the clone's own looks and field where those were copied along; otherwise a
// clone would switch the looks of its source.
void ItemOnField::OnCloned(const tb::CloneMap& map) {
    for (auto& look : objStatus) map.Remap(look);
    map.Remap(fieldController);
}

// A look whose object is gone counts as hidden. activeSelf ignores the parents, so a tile under an
// inactive object still reports its own state.
bool ItemOnField::LookShown(int look) const {
    const tb::GameObject* g = objStatus[size_t(look)].Get();
    return g && g->activeSelf();
}

void ItemOnField::ShowLook(int look, bool shown) {
    if (tb::GameObject* g = objStatus[size_t(look)].Get()) g->SetActive(shown);
}

void ItemOnField::HideLooks() {
    ShowLook(0, false);
    ShowLook(1, false);
}

bool ItemOnField::HasSeed() const { return !LookShown(0); }

bool ItemOnField::HasHarvest() const { return LookShown(1); }

void ItemOnField::SaveTile() { SaveFollowPosition(kSaveKey, BoolText(onTree)); }

void ItemOnField::LoadSaveGame() {
    // With nothing saved a tutorial tile starts with a crop and others start bare. Text that does
    // not parse as a bool counts as no crop.
    const std::string saved = GetValueStringFollowPosition(kSaveKey, isTut ? "true" : "false");
    onTree = ParseBoolText(saved).value_or(false);
}

void ItemOnField::StatusItemOnField(StatusField s) {
    HideLooks();
    switch (s) {
        case StatusField::havest:
            if (onTree) ShowLook(1, true);
            // Cleared when the crop ripens, so that the tile can be watered again in the next
            // growth.
            isWater = false;
            break;
        case StatusField::growing:
            // Shown whether or not the tile carries a crop, unlike in the other two states.
            ShowLook(0, true);
            break;
        case StatusField::free:
            // A field turns free in play once no tile carries a crop, so a tile
            // that still does was sown before a restart: it shows its sprout
            // again and is neither wiped nor counted twice. The tutorial's
            // built-in crop (never saved) belongs to a ripe field only.
            if (onTree && GetValueStringFollowPosition(kSaveKey, "").empty()) onTree = false;
            if (onTree) ShowLook(0, true);
            SaveTile();
            break;
    }
}

void ItemOnField::PlayCropSound() { PlayFieldSound(); }

void ItemOnField::GiveCrop() {
    FieldController* field = fieldController.Get();
    const int id = field ? field->idProduct : 0;
    if (UIController::instance) UIController::instance->ChangeProduct(id, 1);
    const ItemProduct* product = field ? field->Product() : nullptr;
    EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(product ? product->exp : 0.0f);
    // Cleared and saved as part of the payout. Callers test onTree before calling, so one crop
    // pays once.
    onTree = false;
    SaveTile();
    SpawnProductEffect(id, gameObject());
    PlayCropSound();
}

void ItemOnField::AutoSeed() {
    // A visible sprout marks the tile as already sown. A tile that has a crop but shows no sprout
    // gets its look back without a second sound.
    if (LookShown(0)) return;
    if (!onTree) PlayCropSound();
    onTree = true;
    ShowLook(0, true);
    SaveTile();
    // The automatic paths pass false here and the ones started by a collider pass true.
    if (FieldController* field = fieldController.Get()) field->CheckChangeStatusGrow(false);
}

void ItemOnField::AutoHarvest() {
    if (!LookShown(1)) return;
    HideLooks();
    if (onTree) GiveCrop();
    // Reported even when the tile held no crop, since its ripe look has gone either way.
    if (FieldController* field = fieldController.Get()) field->CheckChangeStatusFree(false);
}

void ItemOnField::OnTriggerEnter(tb::Collider& other) {
    if (other.gameObject().CompareTag(kStaffTag)) OnFarmStaff();
}

void ItemOnField::OnFarmStaff() {
    FieldController* field = fieldController.Get();
    if (!field) return;
    // A worker clears the crop without GiveCrop, so there is no stock, experience or product
    // effect for it.
    if (field->currentStatus == StatusField::havest) {
        HideLooks();
        if (onTree) {
            onTree = false;
            SaveTile();
        }
    } else if (field->currentStatus == StatusField::free && !onTree) {
        PlayCropSound();
        onTree = true;
        ShowLook(0, true);
        SaveTile();
        field->CheckChangeStatusGrow(true);
    }
}

// Runs again on each physics step while the collider stays inside, so every branch tests a look or
// flag that it then changes; otherwise one visit would sow or pay repeatedly. Each branch wants a
// different posture, so at most one acts per step.
void ItemOnField::OnTriggerStay(tb::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return;
    PlayerController* player = FieldController::Player();
    if (!player) return;
    // Only the avatar's action collider works the soil, not its body.
    if (tb::GameObject* action = player->colliderAction.Get(); action && &other.gameObject() != action) return;
    FieldController* field = fieldController.Get();
    if (!field) return;
    const StatusPlayer posture = player->currentStatusPlayer;

    if (field->currentStatus == StatusField::growing && field->watering && !isWater &&
        posture == StatusPlayer::tuoinuoc) {
        if (LookShown(1)) return;
        isWater = true;
        // During growth look 1 stands for a watered tile. Flag and looks are set before
        // CheckWaterAll, so the field finds this tile already done.
        ShowLook(0, false);
        ShowLook(1, true);
        field->CheckWaterAll();
        SaveTile();
    }
    if (field->currentStatus == StatusField::free && posture == StatusPlayer::gieohat) {
        if (LookShown(0)) return;
        if (!onTree) {
            PlayCropSound();
            // Only the avatar's own sowing and harvesting post mission progress; AutoSeed,
            // AutoHarvest and the workers do not.
            EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{0, 1});
        }
        onTree = true;
        ShowLook(0, true);
        SaveTile();
        field->CheckChangeStatusGrow(true);
    }
    // The status test matters as much as the look, because a watered tile shows look 1 while it is
    // still growing.
    if (field->currentStatus == StatusField::havest && posture == StatusPlayer::thuhoach && LookShown(1)) {
        HideLooks();
        if (onTree) {
            GiveCrop();
            EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{1, 1});
        }
        field->CheckChangeStatusFree(true);
    }
}
