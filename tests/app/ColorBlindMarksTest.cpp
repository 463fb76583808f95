// With the colour-blind option on, a count's enough / short state is also a
// shape: a tick or a cross on its icon (here the order board's lines, which
// share the helper with the wishes and the machine rows); off, no mark.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/PlayedGame.h"
#include "ui/StockMark.h"

using nlohmann::json;

namespace {

struct ColorBlindMarks : PlayedGame {
    // Mark texts of the first card's lines, by row.
    std::map<std::string, std::string> Marks() {
        std::map<std::string, std::string> marks;
        const json ui = Do(R"({"cmd":"ui"})");
        const std::string card = "CanvasFarm/UIOder/Popup/Cards/Card_0/Rows/";
        for (const json& e : ui["elements"]) {
            const std::string path = e["path"];
            if (path.rfind(card, 0) == 0 && path.size() > 16 && path.ends_with("/Icon/StockMark"))
                marks[path.substr(card.size(), 5)] = e["text"];
        }
        return marks;
    }
    void OpenOrders() {
        Do(R"({"cmd":"click","path":"Canvas/UIMain/FarmLeft/BtnOrder"})");
        Wait(1.0);
    }
};

TEST_F(ColorBlindMarks, ShortAndEnoughLinesCarryACrossOrATickOnlyWhenAskedFor) {
    // The first order asks 6 eggs and 1 bread: the eggs are there, the bread is not.
    store.SetInt("IdMissionCurrent", 9);
    store.SetInt("CountPlayGame", 3);
    store.SetInt("TotalProduct8", 6);
    Play(3);
    Arrive();
    OpenOrders();
    EXPECT_TRUE(Marks().empty()) << "no marks unless the player asks for them";

    store.SetInt("ColorBlind", 1);
    Do(R"({"cmd":"restart"})");
    Arrive();
    OpenOrders();
    const std::map<std::string, std::string> marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.at("Row_0"), StockMark::kTick);
    EXPECT_EQ(marks.at("Row_1"), StockMark::kCross);
}

}  // namespace
