// One card of the decoration shop: the decoration's picture, name and income
// badge, locked below its level ("Unlock at level N"), and, by ownership,
// its buy button (gems), its video button with progress (watched/needed),
// its pick button or the in-use mark. Buying a gem decoration pays through
// the registry (a shortfall shows "Not enough gems!" and changes nothing);
// a video decoration is owned once its last video is watched. An owned
// decoration becomes the slot's current one when bought or picked.
#pragma once
#include <string>

#include "core/data/DataDecoRoom.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Button;
class Image;
class Text;
class UiLayoutLoader;
}  // namespace tb

class ItemUIDeco : public tb::Component {
    TB_COMPONENT(ItemUIDeco)
public:
    static constexpr int kSoundBought = 5;
    static constexpr int kSoundClick = 2;

    tb::Handle<tb::GameObject> objLock, objUnlock;
    tb::Handle<tb::GameObject> btnBuy, btnBuybyAds, btnSelect, btnUsing;
    tb::Handle<tb::Image> icon;
    tb::Handle<tb::Text> txtName, txtPrice, txtUnlock, txtAds, txtIncome;
    int idDeco = 0;  // slot id
    int number = 0;  // index in the slot's list
    Meadowgate::DecoHouse::ItemDeco itemDeco;

    void Init(int _id, int _number, const Meadowgate::DecoHouse::ItemDeco& _item);
    // Buys by gems or watches one video towards the decoration.
    void btnBuyItem();
    // Makes this owned decoration the slot's current one.
    void SelectItem();
    void OnChangeDeco(int slot);

    // The card's texts: "Unlock at level 3", "+0.02", "1/3".
    static std::string UnlockText(int level);
    static std::string IncomeText(float idleGem);
    static std::string AdsText(int watched, float price);

    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void OnAdEnded(bool isEnded);
    void Unlocked();
    void ShowUseMark(int current);
    struct Bound {
        tb::Handle<tb::Button> button;
        int id = 0;
    };
    Bound boundBuy_, boundAds_, boundSelect_;
};
