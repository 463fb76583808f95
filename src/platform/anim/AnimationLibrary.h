// The animation controllers a game can use, by name: loaded from
// assets/anim at start-up by the program, which registers the library as
// the engine's AnimationLibrary service. Animators find their controller
// here when they first run. Controllers are shared read-only by every
// animator that plays them.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimController.h"

namespace tb {

class Engine;

class AnimationLibrary {
public:
    // The library registered with `engine`, or null.
    static AnimationLibrary* Of(Engine& engine);

    // Loads every *.json of a folder in name order. Bad files are skipped
    // and described in `errors` (file and field); the rest still load.
    // Returns how many loaded.
    int LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors);
    // Reports each of `names` that no loaded controller has (as a missing
    // file of `folder`), so a deleted controller stops start-up like other data.
    bool CheckRequired(std::initializer_list<std::string_view> names, const std::filesystem::path& folder,
                       std::vector<std::string>& errors) const;
    // One controller from text; `source` names it in messages. A controller
    // of the same name is replaced.
    bool AddFromText(const std::string& jsonText, std::string_view source, std::string_view fallbackName,
                     std::string& error);
    void Add(AnimController controller);

    std::shared_ptr<const AnimController> Find(std::string_view name) const;
    const std::vector<std::shared_ptr<const AnimController>>& All() const { return controllers_; }

private:
    std::vector<std::shared_ptr<const AnimController>> controllers_;
};

}  // namespace tb
