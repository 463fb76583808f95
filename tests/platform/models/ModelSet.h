// The shipped model set as the model tests see it: the whole folder loaded
// with the renderer's loader, the icon table (assets/models/icons/icons.json),
// the names the catalogue data asks for, and the triangle budgets by kind.
#pragma once
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/render/Model.h"

namespace test {

inline std::filesystem::path ModelFolder() { return std::filesystem::path(TILLBROOK_ASSET_DIR) / "models"; }
inline std::filesystem::path IconTablePath() { return ModelFolder() / "icons" / "icons.json"; }

inline nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json();
    return nlohmann::json::parse(in, nullptr, false);
}

// One icon of the icon table: the model it is rendered from and its camera.
// Yaw and pitch are in degrees: the direction from the model to the camera
// is (sin yaw cos pitch, sin pitch, cos yaw cos pitch), so yaw 0 looks at
// the model's front (+Z). The defaults are the view Renderer::BakeIcons uses.
struct IconEntry {
    std::string model;
    float yaw = 35.0f;
    float pitch = 24.3f;
    float zoom = 1.0f;  // above 1 fills more of the cell
};

struct IconTable {
    int cellSize = 0;
    std::map<std::string, IconEntry> icons;
    std::vector<std::string> problems;  // fields that break the format
};

inline IconTable LoadIconTable() {
    IconTable table;
    const auto root = ReadJson(IconTablePath());
    if (!root.is_object()) {
        table.problems.push_back(IconTablePath().string() + ": missing or not valid JSON");
        return table;
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "cellSize" && it.key() != "icons" && it.key()[0] != '_')
            table.problems.push_back(it.key() + ": unknown field");
    if (root.contains("cellSize") && root["cellSize"].is_number_integer()) table.cellSize = root["cellSize"].get<int>();
    else table.problems.push_back("cellSize: expected a whole number");
    if (!root.contains("icons") || !root["icons"].is_object()) {
        table.problems.push_back("icons: expected an object of icon name: {model, ...}");
        return table;
    }
    for (auto it = root["icons"].begin(); it != root["icons"].end(); ++it) {
        const std::string field = "icons." + it.key();
        const auto& v = it.value();
        if (!v.is_object() || !v.contains("model") || !v["model"].is_string()) {
            table.problems.push_back(field + ".model: missing");
            continue;
        }
        IconEntry e;
        e.model = v["model"].get<std::string>();
        for (auto f = v.begin(); f != v.end(); ++f) {
            const std::string& k = f.key();
            if (k == "model" || k[0] == '_') continue;
            if (k != "yaw" && k != "pitch" && k != "zoom") {
                table.problems.push_back(field + "." + k + ": unknown field");
                continue;
            }
            if (!f.value().is_number()) {
                table.problems.push_back(field + "." + k + ": expected a number");
                continue;
            }
            const float n = f.value().get<float>();
            if (k == "yaw") e.yaw = n;
            if (k == "pitch") e.pitch = n;
            if (k == "zoom") e.zoom = n;
        }
        if (e.pitch < -10.0f || e.pitch > 90.0f) table.problems.push_back(field + ".pitch: out of range -10..90");
        if (e.zoom < 0.5f || e.zoom > 2.0f) table.problems.push_back(field + ".zoom: out of range 0.5..2");
        table.icons[it.key()] = e;
    }
    return table;
}

// Model and icon names the catalogue data refers to (products' obj, icon
// and mesh; decorations' obj and icon; missions' icon; level-up UINew).
struct DataNames {
    std::set<std::string> models, icons;
};

inline DataNames NamesUsedByData() {
    DataNames names;
    const auto data = std::filesystem::path(TILLBROOK_ASSET_DIR) / "data";
    auto text = [](const nlohmann::json& obj, const char* key, std::set<std::string>& into) {
        if (obj.contains(key) && obj[key].is_string() && !obj[key].get<std::string>().empty())
            into.insert(obj[key].get<std::string>());
    };
    const auto products = ReadJson(data / "products.json");
    if (products.contains("listProduct"))
        for (const auto& p : products["listProduct"]) {
            text(p, "obj", names.models);
            text(p, "mesh", names.models);
            text(p, "icon", names.icons);
        }
    const auto decorations = ReadJson(data / "decorations.json");
    if (decorations.contains("listItemDeco"))
        for (const auto& slot : decorations["listItemDeco"])
            for (const auto& d : slot["listDeco"]) {
                text(d, "obj", names.models);
                text(d, "icon", names.icons);
            }
    const auto missions = ReadJson(data / "missions.json");
    if (missions.contains("listMission"))
        for (const auto& m : missions["listMission"]) text(m, "icon", names.icons);
    const auto levels = ReadJson(data / "levels.json");
    if (levels.contains("dataLevelUp"))
        for (const auto& l : levels["dataLevelUp"])
            if (l.contains("UINew"))
                for (const auto& n : l["UINew"])
                    if (n.is_string()) names.icons.insert(n.get<std::string>());
    return names;
}

// Icons the heads-up display asks for besides the catalogue's.
inline const std::vector<std::string>& HudIconNames() {
    static const std::vector<std::string> names = {"gold",    "gem",   "exp_star", "storage",      "order",
                                                   "wheel",   "shop",  "settings", "rain",         "auto_harvest",
                                                   "decoration", "zoom", "minimap", "customers"};
    return names;
}

// Models the farm, the customers and the decoration room are built from.
inline const std::vector<std::string>& WorldModelNames() {
    static const std::vector<std::string> names = {
        "farmer", "tool_seed_bag", "tool_sickle", "tool_watering_can", "soil_tile", "soil_tile_wet",
        "wheat_sprout", "wheat_ripe", "corn_sprout", "corn_ripe", "carrot_sprout", "carrot_ripe",
        "tomato_sprout", "tomato_ripe", "pumpkin_sprout", "pumpkin_ripe", "tree_apple", "tree_orange",
        "tree_cherry", "hen", "cow", "sheep", "pen_fence", "pen_trough", "hen_coop", "cow_barn", "sheep_shed",
        "machine_bakery", "machine_dairy", "machine_popcorn", "machine_juicer", "machine_sauce", "machine_loom",
        "machine_jam", "storage_house", "main_house", "lot_sign", "lot_ground", "treasure_chest", "customer_a",
        "customer_b", "customer_c", "coin", "gem", "order_board", "customer_counter", "fence_segment",
        "fence_post", "path_tile", "grass_tuft", "bush", "tree_pine", "tree_round", "rock", "flower_patch",
        "pond", "hay_bale", "barrel", "crate", "well", "windmill", "ground_tile", "room_floor", "room_wall",
        "room_window", "room_door"};
    return names;
}

inline bool MatchesPattern(const std::string& name, const std::string& pattern) {
    if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
    if (pattern.starts_with('*')) return name.ends_with(pattern.substr(1));
    return name == pattern;
}

// Triangle budget of a model by kind; the first matching row counts.
struct Budget {
    const char* pattern;
    int maxTriangles;
    const char* kind;
};

inline const std::vector<Budget>& Budgets() {
    // Repeated small pieces (a field has 6 tiles, a pen a dozen fence
    // segments) must stay cheap so the visible farm stays near 15,000.
    static const std::vector<Budget> budgets = {
        {"*_sprout", 60, "crop tile"},     {"*_ripe", 60, "crop tile"},      {"soil_tile*", 60, "crop tile"},
        {"fence_segment", 60, "repeated"}, {"fence_post", 60, "repeated"},   {"pen_fence", 60, "repeated"},
        {"grass_tuft", 60, "repeated"},    {"path_tile", 60, "repeated"},    {"ground_tile", 60, "repeated"},
        {"feed_*", 60, "particle"},        {"farmer", 999, "character"},     {"customer_counter", 800, "building"}, {"customer_*", 999, "character"},
        {"hen", 999, "character"},         {"cow", 999, "character"},        {"sheep", 999, "character"},
        {"machine_*", 800, "building"},    {"main_house", 800, "building"},  {"storage_house", 800, "building"},
        {"hen_coop", 800, "building"},     {"cow_barn", 800, "building"},    {"sheep_shed", 800, "building"},
        {"windmill", 800, "building"},
        // Drawn once into the icon atlas, never in the world.
        {"icon_*", 1200, "icon"},          {"*", 400, "prop"},
    };
    return budgets;
}

inline const Budget& BudgetOf(const std::string& name) {
    for (const auto& b : Budgets())
        if (MatchesPattern(name, b.pattern)) return b;
    return Budgets().back();
}

}  // namespace test
