// Prefab types by name: what a layout file's {"prefab": "<type>", ...}
// entries build. The registry knows no game type: the program fills it with
// the subsystems' prefab functions (farm fields, lots, the counter...), so
// the loader in core never includes the subsystems.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

class LayoutContext;
class PrefabValues;

namespace tb {
class GameObject;
}

// Builds one prefab instance on an object the loader has already made and
// placed (name, tag, transform, and the entry's own model and colliders).
// Reads the entry's per-instance values through `values`; a bad value is
// reported there and the function carries on with the fallback.
using PrefabFunction = std::function<void(tb::GameObject& at, PrefabValues& values, LayoutContext& context)>;

class PrefabRegistry {
public:
    struct Entry {
        PrefabFunction build;
        // Instances of the type need a name no other such instance has (lots
        // and facilities: the name keys saved state and look-ups).
        bool uniqueName = true;
    };

    // A second Add of the same type replaces the first.
    void Add(std::string type, PrefabFunction build, bool uniqueName = true);
    const Entry* Find(const std::string& type) const;
    std::vector<std::string> Types() const;

private:
    std::map<std::string, Entry, std::less<>> entries_;
};
