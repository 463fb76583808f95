// Controller library: loading folders of controller files.
#include "platform/anim/AnimationLibrary.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/base/TextFile.h"
#include "platform/scene/Engine.h"

namespace tb {

// Keeps a list of parsed controllers and finds them by name. LoadFolder reads each JSON file and
// passes its text to AddFromText, which parses it and hands the result to Add. Names are unique in
// the list, because Add replaces an entry of the same name in place. Messages are appended to the
// caller's list, so one bad file does not stop the others from loading.
AnimationLibrary* AnimationLibrary::Of(Engine& engine) {
    return engine.GetService<AnimationLibrary>();
}

int AnimationLibrary::LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        errors.push_back(folder.string() + ": no such folder");
        return 0;
    }
    std::vector<std::filesystem::path> files;
    // Every *.json entry counts: a folder or an unreadable file of that name
    // is reported, not skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) errors.push_back(folder.string() + ": cannot be listed: " + ec.message());
    // Directory iteration has no defined order. Sorting fixes which file wins when two hold a
    // controller of the same name: the later path.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& file : files) {
        std::string text, error;
        if (!ReadTextFile(file, text, error)) {
            errors.push_back(file.string() + ": " + error);
            continue;
        }
        if (AddFromText(text, file.string(), file.stem().string(), error))
            ++loaded;
        else
            errors.push_back(std::move(error));
    }
    return loaded;
}

bool AnimationLibrary::CheckRequired(std::initializer_list<std::string_view> names,
                                     const std::filesystem::path& folder, std::vector<std::string>& errors) const {
    bool ok = true;
    for (std::string_view name : names) {
        if (Find(name)) continue;
        // Find compares the name stored in each controller, not its file name, so the path in this
        // message is only where a file of that name would be expected.
        errors.push_back(fmt::format("{}: missing: the game needs the animation controller \"{}\"",
                                     (folder / (std::string(name) + ".json")).string(), name));
        ok = false;
    }
    return ok;
}

bool AnimationLibrary::AddFromText(const std::string& jsonText, std::string_view source,
                                   std::string_view fallbackName, std::string& error) {
    AnimController c;
    // A failed parse returns before Add, so a controller already loaded under that name stays in
    // place.
    if (!ParseAnimController(jsonText, source, fallbackName, c, error)) return false;
    Add(std::move(c));
    return true;
}

void AnimationLibrary::Add(AnimController controller) {
    auto shared = std::make_shared<const AnimController>(std::move(controller));
    for (auto& c : controllers_)
        if (c->name == shared->name) {
            // Only the list's pointer changes. Whoever still holds the old controller keeps it
            // alive and unchanged. The return must follow at once, as the loop reads the pointer
            // that was just moved from.
            c = std::move(shared);
            return;
        }
    controllers_.push_back(std::move(shared));
}

std::shared_ptr<const AnimController> AnimationLibrary::Find(std::string_view name) const {
    for (const auto& c : controllers_)
        if (c->name == name) return c;
    return nullptr;
}

}  // namespace tb
