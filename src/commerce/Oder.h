// A delivery order or a customer's wish: the product lines asked for and
// what they pay. The order board draws its orders here: lines from the
// products the player can make at their level, sized to what the farm turns
// out of each in the slot's number of seconds, and priced from the catalogue.
#pragma once
#include <map>
#include <string>
#include <vector>

struct Catalogue;
namespace tb {
class Random;
}

// One line of an order: a product and how many units of it.
struct ItemOderNeed {
    int idProduct = 0;     // catalogue index
    int countCurrent = 0;  // always 0: the stock is read when the card is drawn
    int countNeed = 0;     // 1 .. 1000
};

struct Oder {
    static constexpr int kMaxCount = 1000;  // a line never asks for more
    static constexpr float kFirstOderExp = 63.0f;

    std::string nameOder;  // "oder " + slot
    std::vector<ItemOderNeed> ProductNeed;
    float exp = 0.0f;  // whole experience points
    float gold = 0.0f;

    // "oder 3" for slot 3.
    static std::string NameOf(int slot);
    // Units of each product the order asks for, lines of one product added
    // up, so a check against the stock never lets two lines take the same
    // units twice.
    std::map<int, int> TotalNeeds() const;
};

// Clears `o`'s lines and draws new ones for board slot `slot` at `level`:
// one chance per entry of the level's percentProduct, each line a product
// of that level picked by weight (never twice in one order), sized by a
// draw d in [0.5, 1] of the slot's base quantity, paying d of the slot's
// experience and the catalogue price. `configTime` is the run's time scale
// the product times were scaled by. A slot without a record gets no lines.
void DrawOderLines(Oder& o, int slot, int level, const Catalogue& catalogue, float configTime,
                   tb::Random& random);

// The base quantity of a line before the draw: what the farm makes of the
// product in `multiplier` seconds, limited to 1 .. 1000.
float OderLineBase(int quantity, int multiplier, float timeProduce, float configTime);

// A new player's first order in slot 0: the catalogue's preset lines,
// 63 experience, and the preset's price in gold.
Oder FirstOderPreset(const Catalogue& catalogue);
