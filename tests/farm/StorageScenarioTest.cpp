// The two buildings played through the automation interface as a player
// would: walk into the storage house, sell eggs from its popup and find the
// gold, the stock and the saved keys changed (and kept over a restart);
// walk into the main house while "Visit your house" is the task and find
// the mission counted and the decoration room loaded.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

constexpr const char* kSell = "CanvasFarm/UIStorageHouse/Sell/Popup";
constexpr const char* kEggRow = "CanvasFarm/UIStorageHouse/List/Popup/Products/Content/Item_8";

struct BuildingScenario : PlayedGame {
    void Prepare(int mission) {
        store.SetInt("CountPlayGame", 3);
        store.SetInt("Language", 0);
        store.SetInt("LevelCurrent", 3);
        store.SetInt("IdMissionCurrent", mission);
        store.SetText("Gold", "100");
        store.SetInt("TotalProduct8", 6);
        Play(11);
        Arrive();
    }
    json Get(const std::string& key) { return Do(json{{"cmd", "get"}, {"key", key}}); }
    void WalkTo(const json& point) {
        Do({{"cmd", "walk_to"}, {"x", point[0]}, {"z", point[2]}, {"timeout", 45}});
    }
    void Click(const std::string& path) {
        Do({{"cmd", "click"}, {"path", path}});
        Wait(0.6);
    }
    // The interface element drawn at that path (null when it is not drawn).
    json Drawn(const std::string& path) {
        const json ui = Do(R"({"cmd":"ui"})");
        for (const json& e : ui["elements"])
            if (e["path"] == path) return e;
        return nullptr;
    }
};

TEST_F(BuildingScenario, SellingEggsAtTheStorageHouse) {
    Prepare(9);
    json storage = Facility("StorageHouse", "storage");
    EXPECT_EQ(storage["standing"], true);
    EXPECT_EQ(storage["ring"], true);
    EXPECT_EQ(storage["listOpen"], false);
    EXPECT_EQ(storage["products"], json::parse(R"([{"product":8,"count":6}])"));

    WalkTo(storage["door"]);
    Wait(0.6);
    ASSERT_EQ(Facility("StorageHouse", "storage")["listOpen"], true);
    EXPECT_EQ(Drawn(std::string(kEggRow) + "/Name")["text"], "Egg");
    EXPECT_EQ(Drawn(std::string(kEggRow) + "/Count")["text"], "6");
    // Only the eggs are held: theirs is the one row.
    EXPECT_EQ(Drawn(std::string(kEggRow) + "/BtnSell")["interactable"], true);
    EXPECT_TRUE(Drawn("CanvasFarm/UIStorageHouse/List/Popup/Products/Content/Item_0/BtnSell").is_null());

    Click(std::string(kEggRow) + "/BtnSell");
    storage = Facility("StorageHouse", "storage");
    EXPECT_EQ(storage["sell"], json::parse(R"({"product":8,"count":3})"));
    Click(std::string(kSell) + "/Counter/BtnPlus");
    EXPECT_EQ(Facility("StorageHouse", "storage")["sell"]["count"], 4);
    EXPECT_EQ(Drawn(std::string(kSell) + "/Price/Text")["text"], "Price: 20");
    Click(std::string(kSell) + "/BtnSell");

    const json state = State();
    EXPECT_EQ(state["gold"], 120);
    EXPECT_EQ(state["stock"]["8"], 2);
    EXPECT_EQ(Get("TotalProduct8")["value"], 2);
    EXPECT_EQ(Get("Gold")["value"], "120");
    storage = Facility("StorageHouse", "storage");
    EXPECT_EQ(storage["sellOpen"], false);
    EXPECT_EQ(storage["listOpen"], true);
    EXPECT_EQ(storage["products"], json::parse(R"([{"product":8,"count":2}])"));

    // Walking off closes the list; what was sold stays sold after a restart.
    Do(R"({"cmd":"walk_to","x":0,"z":5.5,"timeout":30})");
    Wait(0.6);
    EXPECT_EQ(Facility("StorageHouse", "storage")["listOpen"], false);
    Do(R"({"cmd":"restart"})");
    Arrive();
    EXPECT_EQ(State()["gold"], 120);
    EXPECT_EQ(State()["stock"]["8"], 2);
}

TEST_F(BuildingScenario, VisitingTheMainHouseCountsTheMissionAndOpensTheRoom) {
    Prepare(8);
    const json house = Facility("MainHouse", "main_house");
    EXPECT_EQ(house["ring"], true);
    EXPECT_EQ(State()["missionProgress"]["id"], 8);
    EXPECT_EQ(Facility("StorageHouse", "storage")["ring"], false);

    WalkTo(house["door"]);
    Wait(0.2);
    EXPECT_EQ(Get("CountMission8")["value"], 1);
    EXPECT_EQ(State()["mission"], 9);
    EXPECT_EQ(State()["state"], "SceneFarm") << "the room follows a moment after the visit";
    Wait(1.0);
    EXPECT_EQ(State()["state"], "SceneDecorRoom");
    Wait(6.0);
    const json state = State();
    EXPECT_EQ(state["activeScene"], 2);
    EXPECT_EQ(state["scenes"], json::parse("[0,2]"));
}

}  // namespace
