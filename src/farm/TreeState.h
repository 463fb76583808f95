// A read-only look at the fruit trees of the running game, for the
// automation's state snapshot and diagnostics: each tree in play (a tree
// still behind its lot is not), its status, seconds of growth left, the
// fruits hanging on it and whether a harvest is under way.
#pragma once
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace tb {
class Engine;
}

struct TreeSnapshot {
    std::string name;          // the tree's object name
    std::string path;          // its path from the scene root
    glm::vec3 position{0.0f};  // world position of the trunk
    std::string status;        // "growing" or "havest"
    float secondsLeft = 0.0f;  // of the growth; 0 unless growing
    int idProduct = 0;
    int fruits = 0;            // fruits hanging on the tree now
    bool harvesting = false;   // a harvest is under way
};

// Every active fruit tree of every loaded scene, in scene and tree order.
std::vector<TreeSnapshot> DescribeTrees(tb::Engine& engine);
