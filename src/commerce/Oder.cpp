/*
 * Draws the content of delivery orders from the catalogue. DrawOderLines clears the order, gathers
 * the products unlocked at the level, then lets the percentages of the level's template roll for
 * lines, taking each chosen product out of the pool. OderLineBase sizes a line, while experience
 * and gold add up in locals and are stored at the end. FirstOderPreset rolls nothing and copies
 * fixed lines instead.
 */
#include "commerce/Oder.h"

#include <algorithm>
#include <cmath>

#include "core/data/Catalogue.h"
#include "platform/base/Random.h"

std::string Oder::NameOf(int slot) {
    return "oder " + std::to_string(slot);
}

std::map<int, int> Oder::TotalNeeds() const {
    std::map<int, int> needs;
    for (const ItemOderNeed& line : ProductNeed) needs[line.idProduct] += line.countNeed;
    return needs;
}

// Quantity 5, multiplier 600 and 60 seconds at time scale 2 give 30 seconds a batch, so 5 * 600 /
// 30 = 100 units. A scale of zero or less leaves the time as it is.
float OderLineBase(int quantity, int multiplier, float timeProduce, float configTime) {
    const float seconds = configTime > 0.0f ? timeProduce / configTime : timeProduce;
    // A product made in no time would ask for endless units: the limit holds.
    const float base =
        seconds > 0.0f ? float(quantity) * float(multiplier) / seconds : float(Oder::kMaxCount);
    // clamp would let a NaN through, and DrawOderLines later turns the result into an int.
    if (!std::isfinite(base)) return float(Oder::kMaxCount);
    return std::clamp(base, 1.0f, float(Oder::kMaxCount));
}

void DrawOderLines(Oder& o, int slot, int level, const Catalogue& catalogue, float configTime,
                   tb::Random& random) {
    o.ProductNeed.clear();
    o.exp = 0.0f;
    o.gold = 0.0f;
    const DataOder& template_ = catalogue.OrderTemplateForLevel(level);
    const DataOder2* slotRecord = catalogue.OrderSlot(slot);
    if (!slotRecord) return;

    // Candidates: what the player can make at this level, catalogue order.
    std::vector<int> candidates;
    for (int id : catalogue.UnlockedProducts(level)) {
        // A Quantity above 0 is required because the experience sum below divides by it.
        const ItemProduct* p = catalogue.Product(id);
        if (p && p->Quantity > 0) candidates.push_back(id);
    }

    int expSum = 0;
    double gold = 0.0;
    for (float percent : template_.percentProduct) {
        const int r = random.Range(0, 100);
        if (percent <= float(r)) continue;
        const float d = random.Range(0.5f, 1.0f);
        // Once every product is in the order, further lines are left out
        // rather than asking for one product twice.
        if (candidates.empty()) break;
        float total = 0.0f;
        for (int id : candidates) total += std::max(0.0f, catalogue.Product(id)->percent);
        const float pick = random.Range(0.0f, total);
        float running = 0.0f;
        // The last candidate stands in when rounding keeps the running sum under pick. With
        // weights 1 and 3 and a pick of 2.5, the sums 1 and 4 choose the second.
        size_t chosen = candidates.size() - 1;
        for (size_t i = 0; i < candidates.size(); ++i) {
            running += std::max(0.0f, catalogue.Product(candidates[i])->percent);
            if (running >= pick) {
                chosen = i;
                break;
            }
        }
        const int id = candidates[chosen];
        candidates.erase(candidates.begin() + std::ptrdiff_t(chosen));
        const ItemProduct& product = *catalogue.Product(id);

        const float base =
            OderLineBase(product.Quantity, slotRecord->Mutiplier, product.timeProduce, configTime);
        const int countNeed = std::clamp(int(std::ceil(d * base)), 1, Oder::kMaxCount);
        // Slot experience 10, yield 5, 4 units and d 0.5 add 0.5 * 8 * 1.5 = 6.
        expSum += int(std::ceil(d * (slotRecord->exp / float(product.Quantity) * float(countNeed)) * 1.5f));
        gold += double(product.price) * countNeed;
        o.ProductNeed.push_back(ItemOderNeed{id, 0, countNeed});
    }
    o.exp = float(expSum);
    o.gold = float(gold);
}

Oder FirstOderPreset(const Catalogue& catalogue) {
    Oder o;
    o.nameOder = Oder::NameOf(0);
    double gold = 0.0;
    for (const FirstOderLine& line : catalogue.FirstOder) {
        o.ProductNeed.push_back(ItemOderNeed{line.idProduct, 0, line.countNeed});
        if (const ItemProduct* p = catalogue.Product(line.idProduct))
            gold += double(p->price) * line.countNeed;
    }
    o.exp = Oder::kFirstOderExp;
    o.gold = float(gold);
    return o;
}
