/*
 * Answers model questions, resolves object paths and collects errors while a layout is built.
 * Model names and part pivots come from the SceneView if the engine has one, otherwise from the
 * JSON files in the models folder, which are read on first need and kept for the life of the
 * context. Steps queued with AfterBuild wait until the loader calls RunAfterBuild, when the
 * objects they look up exist. Errors go into a list owned by the caller, which must outlive the
 * context.
 */
#include "core/layout/LayoutContext.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/base/Paths.h"
#include "platform/base/TextFile.h"
#include "platform/render/Model.h"
#include "platform/scene/Engine.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/SceneView.h"

LayoutContext::LayoutContext(tb::Scene& scene, std::string file, std::vector<std::string>& errors)
    : scene_(scene), file_(std::move(file)), errors_(errors) {}

LayoutContext::~LayoutContext() = default;

tb::Engine& LayoutContext::engine() const { return scene_.engine(); }

bool LayoutContext::HasModel(const std::string& name) {
    if (name.empty()) return false;
    if (auto* view = engine().GetService<tb::SceneView>()) return view->Data(name) != nullptr;
    // The folder is listed once per context, so files added later go unnoticed. If it cannot be
    // opened, ec takes the error and the set stays empty, which makes every name unknown.
    if (!modelFiles_) {
        modelFiles_.emplace();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(tb::Paths::AssetDir() / "models", ec)) {
            if (!e.is_regular_file() || e.path().extension() != ".json") continue;
            const std::string stem = e.path().stem().string();
            // A file called palette.json in this folder is not accepted as a model name.
            if (stem != "palette") modelFiles_->insert(stem);
        }
    }
    return modelFiles_->count(name) > 0;
}

// The result is null for an unknown model, so callers must test it before setting anything on the
// renderer.
tb::MeshRenderer* LayoutContext::AddModel(tb::GameObject& at, const std::string& model, const std::string& where) {
    if (!HasModel(model)) {
        Error(where, "unknown model \"" + model + "\"");
        return nullptr;
    }
    return &at.AddComponent<tb::MeshRenderer>(model);
}

// Parsed files are cached by model name, and std::map keeps returned pointers valid when more are
// added. A file that cannot be read is not cached and is tried again on the next request.
const std::vector<LayoutContext::FilePart>* LayoutContext::FileParts(const std::string& model) {
    auto it = fileParts_.find(model);
    if (it != fileParts_.end()) return &it->second;
    std::vector<FilePart> parts;
    // The renderer reports a broken model file; here it just has no parts.
    nlohmann::json doc;
    std::string why;
    if (!tb::ReadJsonFile(tb::Paths::AssetDir() / "models" / (model + ".json"), doc, why)) return nullptr;
    if (auto p = doc.find("parts"); p != doc.end() && p->is_array()) {
        for (const auto& part : *p) {
            if (!part.is_object()) continue;
            FilePart fp;
            if (auto n = part.find("name"); n != part.end() && n->is_string()) fp.name = n->get<std::string>();
            // A pivot that is not three numbers is ignored: the part stays findable by name, with
            // its pivot at zero.
            if (auto pv = part.find("pivot"); pv != part.end() && pv->is_array() && pv->size() == 3 &&
                                              (*pv)[0].is_number() && (*pv)[1].is_number() && (*pv)[2].is_number())
                fp.pivot = {(*pv)[0].get<float>(), (*pv)[1].get<float>(), (*pv)[2].get<float>()};
            parts.push_back(fp);
        }
    }
    return &fileParts_.emplace(model, std::move(parts)).first->second;
}

// out is written only when the part is found. If two parts in a file share a name, the file lookup
// takes the first.
bool LayoutContext::PartPivot(const std::string& model, const std::string& part, glm::vec3& out) {
    if (auto* view = engine().GetService<tb::SceneView>()) {
        const tb::ModelData* data = view->Data(model);
        if (!data) return false;
        const int index = data->FindPart(part);
        if (index < 0) return false;
        out = data->parts[size_t(index)].pivot;
        return true;
    }
    const auto* parts = FileParts(model);
    if (!parts) return false;
    for (const auto& p : *parts)
        if (p.name == part) {
            out = p.pivot;
            return true;
        }
    return false;
}

void LayoutContext::AfterBuild(std::function<void()> fn) { afterBuild_.push_back(std::move(fn)); }

void LayoutContext::RunAfterBuild() {
    // A step may add further steps; run until none are left.
    for (size_t i = 0; i < afterBuild_.size(); ++i) {
        // The step is moved out before it runs because it may call AfterBuild, and the vector's
        // growth would then move the function while it executes. The index loop stays valid for
        // the same reason.
        auto fn = std::move(afterBuild_[i]);
        if (fn) fn();
    }
    afterBuild_.clear();
}

// Only the first segment is looked up among the roots: "Farm/Yard/Gate" finds root "Farm" and asks
// it for "Yard/Gate". Without a slash the root itself is returned.
tb::GameObject* LayoutContext::FindObject(const std::string& path) const {
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    tb::GameObject* root = scene_.FindRoot(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    return root->Find(path.substr(slash + 1));
}

void LayoutContext::Error(const std::string& where, const std::string& message) {
    errors_.push_back(where + ": " + message);
}
