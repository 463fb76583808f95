// The start scene's interface: the language service and the main canvas
// with its screens, in draw order: the settings button, the settings popup,
// the notices and, over everything, the loading screen.
#pragma once

struct Catalogue;
namespace tb {
class Scene;
}

// Throws std::runtime_error naming the file and field when a screen's
// layout is broken (the start scene then fails to load with that message).
void BuildStartCanvas(tb::Scene& scene, const Catalogue& catalogue);
