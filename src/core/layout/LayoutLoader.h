// Scene layouts as data: assets/scenes/*.json, a tree of named objects with
// their transforms, models, colliders, navigation markers and prefab
// instances with per-instance values (format: docs/layout.md). The loader is
// generic: prefab types come from a PrefabRegistry the program fills.
//
// The whole file is checked while it is built; every problem is collected as
// "<file>: <field path> (<object path>): <problem>". When there is any, the
// objects built so far are destroyed and the call returns false, so the
// caller can stop (the scene builders fail the load with the message).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

class PrefabRegistry;

namespace tb {
class Scene;
}

// Reads `file` and builds it into `scene` (root objects in file order).
bool LoadLayout(tb::Scene& scene, const std::filesystem::path& file, const PrefabRegistry& prefabs,
                std::vector<std::string>& errors);
// The same from text; `source` names the file in messages.
bool BuildLayout(tb::Scene& scene, const std::string& text, const std::string& source,
                 const PrefabRegistry& prefabs, std::vector<std::string>& errors);
// One message for a failed load: the first problems, one per line, and how
// many more there were.
std::string LayoutErrorText(const std::vector<std::string>& errors);
