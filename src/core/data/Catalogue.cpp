// Checked lookups and the start-up time scaling of the catalogue.
#include "core/data/Catalogue.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/Random.h"

namespace {

// The kind is the first half of each key in reportedBadIds, so a bad product 7 and a bad mission 7
// get one report each.
enum BadIdKind { kProduct, kOrderSlot, kMission, kDecoRoom, kDeco, kLanguage };

template <typename T>
const T* At(const std::vector<T>& list, int id) {
    // With 11 records the ids 0 to 10 pass, while -1 and 11 give null. An empty list gives null
    // for every id.
    if (id < 0 || static_cast<size_t>(id) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(id)];
}

}  // namespace

bool Catalogue::FirstReport(int kind, long long key) const {
    // insert tells whether the pair was new. The set is mutable, which lets the const lookups
    // record into it.
    return reportedBadIds.insert({kind, key}).second;
}

const ItemProduct* Catalogue::Product(int id) const {
    const ItemProduct* p = At(dataProduct.listProduct, id);
    if (!p && FirstReport(kProduct, id)) {
        tb::Log::Error("catalogue: product {} does not exist (products 0 to {})", id, ProductCount() - 1);
    }
    return p;
}

const levelUp& Catalogue::LevelRecord(int level) const {
    static const levelUp kEmpty{};
    // An empty table has to leave here: last would be -1, and std::clamp is undefined when its
    // upper bound is below its lower one. The static record outlives the call, so the returned
    // reference stays valid.
    if (dataLevelUp.empty()) return kEmpty;
    const int last = static_cast<int>(dataLevelUp.size()) - 1;
    return dataLevelUp[static_cast<size_t>(std::clamp(level, 0, last))];
}

const DataOder& Catalogue::OrderTemplateForLevel(int level) const {
    static const DataOder kEmpty{};
    if (dataOders.empty()) return kEmpty;
    const int last = static_cast<int>(dataOders.size()) - 1;
    // level - 1 without overflow for INT_MIN
    const long long index = static_cast<long long>(level) - 1;
    // With 30 templates, level 1 reads record 0 and level 45 reads record 29. Level 0 gives index
    // -1, which clamps to record 0.
    return dataOders[static_cast<size_t>(std::clamp<long long>(index, 0, last))];
}

const DataOder2* Catalogue::OrderSlot(int slot) const {
    const DataOder2* s = At(dataOders2, slot);
    if (!s && FirstReport(kOrderSlot, slot)) {
        tb::Log::Error("catalogue: order slot {} has no record ({} slot records)", slot, dataOders2.size());
    }
    return s;
}

const Mission* Catalogue::MissionAt(int id) const {
    const Mission* m = At(dataMission.listMission, id);
    if (!m && FirstReport(kMission, id)) {
        tb::Log::Error("catalogue: mission {} does not exist (missions 0 to {})", id, MissionCount() - 1);
    }
    return m;
}

const Meadowgate::DecoHouse::ItemRoom* Catalogue::DecoRoom(int id) const {
    const auto* r = At(DataDeco.listItemDeco, id);
    if (!r && FirstReport(kDecoRoom, id)) {
        tb::Log::Error("catalogue: decoration slot {} does not exist ({} slots)", id,
                       DataDeco.listItemDeco.size());
    }
    return r;
}

const Meadowgate::DecoHouse::ItemDeco* Catalogue::Deco(int id, int number) const {
    const auto* room = DecoRoom(id);
    // DecoRoom has already reported the bad slot, so no second message is logged for the
    // decoration.
    if (!room) return nullptr;
    // In the report key the slot fills the upper 32 bits and the number the lower 32. The cast to
    // unsigned stops a negative number from spreading its sign over the slot bits: slot 1, number
    // -1 gives 0x1FFFFFFFF.
    const auto* d = At(room->listDeco, number);
    // The report is keyed by slot and number together.
    if (!d && FirstReport(kDeco, (static_cast<long long>(id) << 32) | static_cast<unsigned>(number))) {
        tb::Log::Error("catalogue: decoration {} of slot {} does not exist (the slot has {})", number, id,
                       room->listDeco.size());
    }
    return d;
}

const ItemLanguage* Catalogue::LanguageEntry(int id) const {
    const ItemLanguage* e = language.Language.Entry(id);
    if (!e && FirstReport(kLanguage, id)) {
        tb::Log::Error("catalogue: language entry {} does not exist ({} entries)", id,
                       language.Language.data.size());
    }
    return e;
}

std::vector<int> Catalogue::UnlockedProducts(int level) const {
    std::vector<int> ids;
    // The position in the list is the product's identifier, the same one Product takes.
    for (size_t i = 0; i < dataProduct.listProduct.size(); ++i) {
        if (dataProduct.listProduct[i].levelUnlock <= level) ids.push_back(static_cast<int>(i));
    }
    return ids;
}

std::vector<int> Catalogue::ProductsUnlockedAt(int level) const {
    std::vector<int> ids;
    for (size_t i = 0; i < dataProduct.listProduct.size(); ++i) {
        if (dataProduct.listProduct[i].levelUnlock == level) ids.push_back(static_cast<int>(i));
    }
    return ids;
}

const std::string& Catalogue::RandomName(tb::Random& random) const {
    static const std::string kNone;
    // An empty list returns before the draw, so random is not touched in that case.
    if (listnameCustomer.empty()) return kNone;
    const int i = random.Range(0, static_cast<int>(listnameCustomer.size()));
    return listnameCustomer[static_cast<size_t>(i)];
}

void Catalogue::ApplyTimeScale(float Config_Time) {
    for (ItemProduct& p : dataProduct.listProduct) {
        // The result overwrites the input, so each further call would scale again: at 0.5, 90.7
        // becomes 45 and a second call would make it 22.5. Only the old value is truncated; the
        // product may keep a fraction.
        p.timeProduce = std::trunc(p.timeProduce) * Config_Time;
    }
}
