// Marks that do not rely on colour alone: with the player's colour-blind
// option on, every "have / need" count and ready state carries a tick
// (enough, ready) or a cross (short) besides its green or red colour.
#pragma once
#include <string>

namespace tb {
class GameObject;
}

namespace StockMark {

inline constexpr const char* kTick = "\u2713";
inline constexpr const char* kCross = "\u2717";

// The player asked for the marks (the saved option).
bool Enabled();
// `text` as it is shown: followed by a tick or a cross when the marks are on.
std::string Count(const std::string& text, bool enough);
// A tick or a cross in the bottom-right corner of a count's icon (made on
// first use as its child "StockMark"), shown while the marks are on; the
// count's own box keeps its size.
void Apply(tb::GameObject& icon, bool enough);

}  // namespace StockMark
