// A read-only look at the crop fields of the running game, for the
// automation's state snapshot and diagnostics: each active field's name,
// status, seconds left and its tiles (world position, crop or not).
#pragma once
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace tb {
class Engine;
}

struct FieldSnapshot {
    struct Tile {
        glm::vec3 position{0.0f};  // world position of the tile
        bool onTree = false;       // it carries a crop
    };
    std::string name;         // the field's object name
    std::string path;         // its path from the scene root
    glm::vec3 position{0.0f};  // world position of the field (its zone's centre)
    std::string status;       // "free", "growing" or "havest"
    float secondsLeft = 0.0f;  // of the growth; 0 unless growing
    int idProduct = 0;
    std::vector<Tile> tiles;  // in the field's fixed order
};

// Every active crop field of every loaded scene, in scene and tree order.
std::vector<FieldSnapshot> DescribeFields(tb::Engine& engine);
