// Names of the decoration unlock types as written in the data files.
#include "core/data/DataDecoRoom.h"

namespace Meadowgate::DecoHouse {

const char* ToString(TypeUnlockDecoRoom type) {
    switch (type) {
        case TypeUnlockDecoRoom::Free:
            return "Free";
        case TypeUnlockDecoRoom::Gold:
            return "Gold";
        case TypeUnlockDecoRoom::Gem:
            return "Gem";
        case TypeUnlockDecoRoom::Ads:
            return "Ads";
    }
    // Reached only by a value outside the four enumerators, for example one cast from an integer.
    return "Free";
}

std::optional<TypeUnlockDecoRoom> ParseTypeUnlockDecoRoom(std::string_view name) {
    // Comparing with ToString keeps each spelling in one place. The match is exact, so "gem" gives
    // nullopt. A new type must be added to this list too.
    for (auto t : {TypeUnlockDecoRoom::Free, TypeUnlockDecoRoom::Gold, TypeUnlockDecoRoom::Gem,
                   TypeUnlockDecoRoom::Ads}) {
        if (name == ToString(t)) return t;
    }
    return std::nullopt;
}

}  // namespace Meadowgate::DecoHouse
