// Controller library: loading folders of controller files.
#include "platform/anim/AnimationLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/scene/Engine.h"

namespace tb {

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
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            errors.push_back(file.string() + ": cannot be read");
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        if (AddFromText(text.str(), file.string(), file.stem().string(), error))
            ++loaded;
        else
            errors.push_back(std::move(error));
    }
    return loaded;
}

bool AnimationLibrary::AddFromText(const std::string& jsonText, std::string_view source,
                                   std::string_view fallbackName, std::string& error) {
    AnimController c;
    if (!ParseAnimController(jsonText, source, fallbackName, c, error)) return false;
    Add(std::move(c));
    return true;
}

void AnimationLibrary::Add(AnimController controller) {
    auto shared = std::make_shared<const AnimController>(std::move(controller));
    for (auto& c : controllers_)
        if (c->name == shared->name) {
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
