// Catalogue records of the decoration room: five slots, each offering a list
// of decorations. A decoration is addressed by its slot id (index in
// listItemDeco) and its number (index in the slot's listDeco).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Meadowgate::DecoHouse {

// How a decoration is obtained. The shop sells only Gem and Ads entries.
enum class TypeUnlockDecoRoom { Free = 0, Gold = 1, Gem = 2, Ads = 3 };

const char* ToString(TypeUnlockDecoRoom type);
std::optional<TypeUnlockDecoRoom> ParseTypeUnlockDecoRoom(std::string_view name);

struct ItemDeco {
    std::string name;    // the decoration's name
    int idLanguage = 0;  // language entry of its displayed name
    int id = 0;          // identifier carried in the data
    float price = 0.0f;  // gems for Gem; rewarded videos for Ads
    TypeUnlockDecoRoom typeUnlock = TypeUnlockDecoRoom::Gem;
    std::string obj;       // model name placed in the room
    std::string icon;      // icon name on its shop card
    int levelUnlock = 1;   // player level from which its card is unlocked
    float idleGem = 0.0f;  // gems per minute it adds to the idle income
};

struct ItemRoom {
    std::string name;    // the slot's title
    int idLanguage = 0;  // language entry of the slot's title, shown above the shop's list
    std::vector<ItemDeco> listDeco;
};

struct DataDecoRoom {
    std::vector<ItemRoom> listItemDeco;  // exactly five slots, in tab order
};

}  // namespace Meadowgate::DecoHouse
