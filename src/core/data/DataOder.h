// Catalogue records of the delivery-order board: templates by level
// (DataOder, record level - 1), by board slot (DataOder2, record = slot), and
// the preset lines of a new player's first order.
#pragma once
#include <vector>

struct DataOder {
    std::vector<float> percentProduct;  // per possible line: percent chance (0 to 100) the line is present
    int CountOder = 1;                  // orders the board holds at that level
};

struct DataOder2 {
    int Mutiplier = 1;  // quantity multiplier for the slot's lines (seconds of farm output)
    float exp = 0.0f;   // experience factor of the slot's reward
};

// One line of the preset first order (shown until the player claims any order).
struct FirstOderLine {
    int idProduct = 0;
    int countNeed = 1;
};
