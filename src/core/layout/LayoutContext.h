// What a prefab function may use while a layout file is being built: the
// scene, the model set (checked names, part pivots), references to other
// objects resolved once the whole file is built, and the error list.
//
// Model names are checked against the running renderer's models when the
// game has a SceneView, else against the files of assets/models.
#pragma once
#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tb {
class Engine;
class GameObject;
class MeshRenderer;
class Scene;
}  // namespace tb

class LayoutContext {
public:
    LayoutContext(tb::Scene& scene, std::string file, std::vector<std::string>& errors);
    LayoutContext(const LayoutContext&) = delete;
    LayoutContext& operator=(const LayoutContext&) = delete;
    ~LayoutContext();

    tb::Scene& scene() const { return scene_; }
    tb::Engine& engine() const;
    const std::string& file() const { return file_; }

    bool HasModel(const std::string& name);
    // Adds a MeshRenderer drawing `model` to `at`. An unknown name is
    // reported at `where` (a PrefabValues::Where/Here text) and nothing is
    // added.
    tb::MeshRenderer* AddModel(tb::GameObject& at, const std::string& model, const std::string& where);
    // Model-space pivot of a named part of a model; false when the model or
    // the part is unknown.
    bool PartPivot(const std::string& model, const std::string& part, glm::vec3& out);

    // Runs after every object of the file exists (in the order added), e.g.
    // to resolve references by path or to switch parts off.
    void AfterBuild(std::function<void()> fn);
    // An object of the scene by its path from the scene root ("Farm/Player"),
    // inactive ones included; null when there is none.
    tb::GameObject* FindObject(const std::string& path) const;

    // `where` is "<file>: <field> (<object>)".
    void Error(const std::string& where, const std::string& message);
    bool HasErrors() const { return !errors_.empty(); }

    // The loader's own steps.
    void RunAfterBuild();

private:
    struct FilePart {
        std::string name;
        glm::vec3 pivot{0.0f};
    };
    const std::vector<FilePart>* FileParts(const std::string& model);

    tb::Scene& scene_;
    std::string file_;
    std::vector<std::string>& errors_;
    std::vector<std::function<void()>> afterBuild_;
    // The model files (no SceneView): names, and parts read on demand.
    std::optional<std::set<std::string>> modelFiles_;
    std::map<std::string, std::vector<FilePart>> fileParts_;
};
