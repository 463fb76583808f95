// One crop tile of a field: its own small zone, two looks (look 0 the
// sprout, look 1 the ripe crop) and whether it carries a crop, saved under
// its map position ("StatusItemOnField"). The avatar acts on it by walking
// over it in the matching posture: each physics step the avatar's action
// collider stays in the zone, the tile waters, sows or harvests itself as
// the field's status and the posture say. A farm worker (tag "FarmStaff")
// walking in clears ripe crops or sows a free tile. In automatic mode the
// field calls AutoSeed and AutoHarvest directly.
#pragma once
#include <array>

#include "farm/BaseFarm.h"
#include "farm/StatusField.h"
#include "platform/scene/GameObject.h"

class FieldController;
class PlayerController;

class ItemOnField : public BaseFarm {
    TB_COMPONENT(ItemOnField)
public:
    static constexpr const char* kSaveKey = "StatusItemOnField";

    std::array<tb::Handle<tb::GameObject>, 2> objStatus;  // look 0 sprout, look 1 ripe crop
    tb::Handle<FieldController> fieldController;          // set by the field when it starts
    bool onTree = false;   // the tile carries a crop
    bool isWater = false;  // watered during the current growth (not saved)
    bool isTut = false;    // a never-saved tutorial tile carries a crop

    // Applies the field's status to the tile's looks.
    void StatusItemOnField(StatusField s);
    void AutoSeed();
    // True when look 0 is hidden (the tile can be sown).
    bool HasSeed() const;
    void AutoHarvest();
    // True when look 1 is shown.
    bool HasHarvest() const;
    void LoadSaveGame();
    void SaveTile();

    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerStay(tb::Collider& other) override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    bool LookShown(int look) const;
    void ShowLook(int look, bool shown);
    void HideLooks();
    // Stock +1, experience, the product effect and a crop sound.
    void GiveCrop();
    void PlayCropSound();
    void OnFarmStaff();
};
