// Screen layouts as data: assets/ui/*.json files, each one object tree
// (child order is meaningful: it is draw order and layout order) with the
// toolkit's components, built under a given parent. The whole file is
// checked before anything is built; errors name the file, the field path
// (root.children[1].components[0].fontSize) and the node, and nothing is
// built when there is any. The format is documented in docs/ui.md.
//
// Game code may register its own component types with their fields.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace tb {

class Scene;

// Reads the fields of one component (or node) entry, collecting errors and
// remembering which keys were read so unknown keys can be reported.
// Each getter leaves `out` alone when the key is absent and returns whether
// it was present and valid.
class UiFieldReader {
public:
    // Errors read "<prefix>.<key><suffix>: message", e.g.
    // "settings.json: root.children[0].components[1].fontSize (node 'Popup/Title', Text): expected a number".
    UiFieldReader(const nlohmann::json& object, std::string prefix, std::string suffix,
                  std::vector<std::string>& errors, GameObject* self = nullptr);

    bool Has(const char* key) const;
    bool Float(const char* key, float& out);
    bool Int(const char* key, int& out);
    bool Bool(const char* key, bool& out);
    bool String(const char* key, std::string& out);
    bool Vec2(const char* key, glm::vec2& out);
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
    bool Color(const char* key, glm::vec4& out);
    // `count` numbers.
    bool Floats(const char* key, float* out, int count);
    // One of `names`; `out` is its index.
    bool Choice(const char* key, int& out, const std::vector<std::string_view>& names);
    template <typename E>
    bool Enum(const char* key, E& out, const std::vector<std::string_view>& names) {
        int i = static_cast<int>(out);
        if (!Choice(key, i, names)) return false;
        out = static_cast<E>(i);
        return true;
    }
    // A path of child names below the component's object ("" is the object
    // itself), checked against the whole layout before building.
    bool Path(const char* key, std::string& out);
    // While linking (after the tree is built): the object a Path field names.
    GameObject* Object(const char* key) const;

    void Error(std::string_view key, std::string_view message);
    // Keys present in the entry that no getter read (besides `allowed`).
    void ReportUnknown(const std::set<std::string, std::less<>>& allowed);

    struct PathRef {
        std::string field;
        std::string path;
    };
    const std::vector<PathRef>& paths() const { return paths_; }

private:
    const nlohmann::json* FindKey(const char* key);
    std::string Where(std::string_view key) const;

    const nlohmann::json& object_;
    std::string prefix_;
    std::string suffix_;
    std::vector<std::string>& errors_;
    GameObject* self_;
    std::set<std::string, std::less<>> read_;
    std::vector<PathRef> paths_;
};

struct UiLayoutResult {
    GameObject* root = nullptr;       // null when the file had errors
    std::vector<std::string> errors;  // "file: field path (node ...): message"
    explicit operator bool() const { return root != nullptr; }
};

class UiLayoutLoader {
public:
    template <typename T>
    using ApplyFn = std::function<void(T&, UiFieldReader&)>;

    // Knows every toolkit component.
    UiLayoutLoader();
    ~UiLayoutLoader();

    // `apply` reads fields into a component (also run on a scratch copy to
    // check the file); `link` runs after the whole tree exists and resolves
    // Path fields with Object().
    template <typename T>
    void Register(std::string type, ApplyFn<T> apply, ApplyFn<T> link = {}) {
        TypeEntry e;
        e.scratch = [] { return std::unique_ptr<Component>(new T()); };
        e.add = [](GameObject& g) -> Component& { return g.AddComponent<T>(); };
        e.apply = [apply](Component& c, UiFieldReader& r) { apply(static_cast<T&>(c), r); };
        if (link) e.link = [link](Component& c, UiFieldReader& r) { link(static_cast<T&>(c), r); };
        types_[std::move(type)] = std::move(e);
    }
    bool Knows(std::string_view type) const { return types_.find(type) != types_.end(); }

    // Builds under `parent` (at the end of its children), or as a new root
    // object of `scene` (a canvas of its own). `source` names the file in
    // errors.
    UiLayoutResult LoadFile(const std::filesystem::path& file, GameObject& parent) const;
    UiLayoutResult LoadFile(const std::filesystem::path& file, Scene& scene) const;
    UiLayoutResult LoadString(std::string_view text, std::string_view source, GameObject& parent) const;
    UiLayoutResult LoadString(std::string_view text, std::string_view source, Scene& scene) const;
    UiLayoutResult LoadJson(const nlohmann::json& layout, std::string_view source, GameObject& parent) const;
    UiLayoutResult LoadJson(const nlohmann::json& layout, std::string_view source, Scene& scene) const;
    // Checks a layout without building it; the errors, empty when fine.
    std::vector<std::string> Validate(const nlohmann::json& layout, std::string_view source) const;

private:
    struct TypeEntry {
        std::function<std::unique_ptr<Component>()> scratch;
        std::function<Component&(GameObject&)> add;
        std::function<void(Component&, UiFieldReader&)> apply;
        std::function<void(Component&, UiFieldReader&)> link;
    };
    struct Pending;
    void CheckNode(const nlohmann::json& node, const std::string& path, const std::string& names,
                   std::vector<std::string>& errors, std::string_view source, const nlohmann::json& root) const;
    UiLayoutResult Build(const nlohmann::json& layout, std::string_view source, GameObject* parent,
                         Scene* scene) const;
    GameObject& BuildNode(const nlohmann::json& node, GameObject* parent, Scene* scene, std::vector<Pending>& links,
                          const std::string& path, bool root, bool& active) const;

    std::map<std::string, TypeEntry, std::less<>> types_;
};

}  // namespace tb
