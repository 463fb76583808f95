// The weighted product pick used by customers and delivery orders: walk the
// candidates adding their percent weights and take the first whose running
// sum reaches the draw; the chosen product leaves the candidate list so one
// order never asks twice for the same product.
#pragma once
#include <vector>

#include "core/data/ItemProduct.h"

namespace tb {
class Random;
}

// Sum of the candidates' percent weights (ids outside the catalogue weigh 0).
double TotalPercent(const DataProduct& products, const std::vector<int>& candidates);

// Picks with the drawn value r (meant to lie in [0, TotalPercent]): the first
// candidate whose running sum (double precision) is at least r. Returns its
// product identifier and removes it from candidates; returns 0 and removes
// nothing when no candidate qualifies (an empty list).
int PickWeightedProduct(const DataProduct& products, std::vector<int>& candidates, double r);

// The same with r drawn uniformly from [0, total], both ends included.
int PickWeightedProduct(const DataProduct& products, std::vector<int>& candidates, tb::Random& random);
