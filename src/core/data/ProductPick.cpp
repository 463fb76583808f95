// Weighted product pick over a candidate list.
#include "core/data/ProductPick.h"

#include <algorithm>

#include "platform/base/Random.h"

namespace {

double Weight(const DataProduct& products, int id) {
    if (id < 0 || static_cast<size_t>(id) >= products.listProduct.size()) return 0.0;
    return products.listProduct[static_cast<size_t>(id)].percent;
}

}  // namespace

double TotalPercent(const DataProduct& products, const std::vector<int>& candidates) {
    double total = 0.0;
    for (int id : candidates) total += Weight(products, id);
    return total;
}

int PickWeightedProduct(const DataProduct& products, std::vector<int>& candidates, double r) {
    double sum = 0.0;
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        sum += Weight(products, *it);
        if (r <= sum) {
            const int chosen = *it;
            candidates.erase(it);
            return chosen;
        }
    }
    return 0;
}

int PickWeightedProduct(const DataProduct& products, std::vector<int>& candidates, tb::Random& random) {
    const double total = TotalPercent(products, candidates);
    // The draw is a float as everywhere in the game; keep it from rounding
    // past the double total, where the walk would find nothing.
    const double r = std::min<double>(random.Range(0.0f, static_cast<float>(total)), total);
    return PickWeightedProduct(products, candidates, r);
}
