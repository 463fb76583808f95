#include "ui/StockMark.h"

#include "core/PlayerPrefSave.h"

namespace StockMark {

bool Enabled() { return PlayerPrefSave::ColorBlind(); }

std::string Count(const std::string& text, bool enough) {
    if (!Enabled()) return text;
    return text + " " + (enough ? kTick : kCross);
}

}  // namespace StockMark
