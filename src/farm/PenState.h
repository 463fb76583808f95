// A read-only look at the animal pens of the running game, for the
// automation's state snapshot and diagnostics: each active pen's name,
// status, seconds left, food and product, and the pieces laid out.
#pragma once
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace tb {
class Engine;
}

struct PenSnapshot {
    std::string name;          // the pen's object name
    std::string path;          // its path from the scene root
    glm::vec3 position{0.0f};  // world position of the pen (its paddock's middle)
    std::string status;        // "hungry", "grow" or "harvest"
    float secondsLeft = 0.0f;  // of the wait; 0 unless growing
    int idFood = 0;
    int foodNeed = 0;
    int idProduct = 0;
    int pieces = 0;            // product pieces lying on the ground
};

// Every active pen of every loaded scene, in scene and tree order (a pen
// still behind its lot is not listed).
std::vector<PenSnapshot> DescribePens(tb::Engine& engine);
