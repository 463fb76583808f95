// A wish or an order: the product lines asked for and what they pay. Walking
// customers fill one of these when they arrive; the counter reads it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line of a wish or an order: a product and how many units of it.
struct ItemOderNeed {
    int32_t idProduct = 0;     // catalogue index
    int32_t countCurrent = 0;  // units already handed over (customers leave it 0)
    int32_t countNeed = 0;     // units asked for
};

struct Oder {
    std::string nameOder;                  // not used by customers
    std::vector<ItemOderNeed> ProductNeed;  // the lines, in order
    float exp = 0.0f;                      // experience paid
    float gold = 0.0f;                     // gold paid
};
