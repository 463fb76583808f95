/*
 * Turns a layout JSON text into scene objects, all or nothing. Each entry becomes an object with
 * its transform, model, colliders and nav markers, then its prefab's build function runs, then its
 * children are built the same way. Problems are appended to one shared list while building carries
 * on, so a single load can report many of them. Queued steps run after the last object exists, the
 * opening camera view is applied next, and if the list has grown by then, the root objects made
 * here are destroyed.
 */
#include "core/layout/LayoutLoader.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/geometric.hpp>

#include <fmt/format.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/layout/LayoutContext.h"
#include "core/layout/PrefabInstance.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"
#include "platform/base/TextFile.h"
#include "platform/nav/NavMarkers.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/SceneView.h"

using Json = nlohmann::json;

namespace {

// The loader's own keys of an object entry; everything else in a prefab
// entry is the prefab's per-instance values.
const std::set<std::string, std::less<>> kNodeKeys = {"name",   "tag",    "active",    "position", "rotation",
                                                      "scale",  "model",  "shadows",   "colliders", "nav",
                                                      "children", "repeat", "prefab"};
// The limit holds per entry, not per file: children are built again for each copy of their parent,
// so 20 repeated children under 20 repeated parents make 400 objects.
constexpr int kMaxRepeat = 400;

// Where a copy of a repeated entry goes.
struct Copy {
    // The defaults change nothing, which lets an entry without "repeat" go through Build with its
    // own name and placement.
    std::string suffix;
    glm::vec3 offset{0.0f};
    glm::vec3 turn{0.0f};
};

// Walks the object tree of one layout: Nodes goes through a list, Node expands repeats, and Build
// makes one object and hands its children back to Nodes. Use a new Builder for each layout,
// because roots and the table of unique names build up over its life.
class Builder {
public:
    Builder(tb::Scene& scene, const PrefabRegistry& prefabs, LayoutContext& context, std::string file,
            std::vector<std::string>& errors)
        : scene_(scene), prefabs_(prefabs), context_(context), file_(std::move(file)), errors_(errors) {}

    // Top-level objects only, in creation order; BuildLayout destroys these when the layout has
    // problems.
    std::vector<tb::GameObject*> roots;

    // field is the place in the JSON, such as "objects[2].children[0]", while parentPath is made
    // of object names. A bad entry is reported and its siblings are still built.
    void Nodes(const Json& list, const std::string& field, tb::GameObject* parent, const std::string& parentPath) {
        if (!list.is_array()) {
            Error(field, "expected a list of objects");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) Node(list[i], fmt::format("{}[{}]", field, i), parent, parentPath);
    }

    void Error(const std::string& field, const std::string& message) {
        errors_.push_back(fmt::format("{}: {}: {}", file_, field, message));
    }

private:
    void Node(const Json& node, const std::string& field, tb::GameObject* parent, const std::string& parentPath) {
        if (!node.is_object()) {
            Error(field, "expected an object");
            return;
        }
        auto rep = node.find("repeat");
        if (rep == node.end()) {
            Build(node, field, parent, parentPath, Copy{});
            return;
        }
        // A row of copies: name_0, name_1 ..., each `step` further on and
        // `turn` degrees more turned than the one before.
        PrefabValues r(*rep, file_, field + ".repeat", "", errors_);
        const int count = r.Int("count", 1, kMaxRepeat);
        const glm::vec3 step = r.Vec3("step", glm::vec3(0.0f));
        const glm::vec3 turn = r.Vec3("turn", glm::vec3(0.0f));
        r.ReportUnknown();
        if (!rep->is_object()) return;
        // Offsets are multiples of the index, not running sums. With step x = 2 and turn y = 90,
        // "post" becomes post_0 at 0 and 0 degrees, post_1 at 2 and 90, and post_2 at 4 and 180.
        for (int i = 0; i < count; ++i)
            Build(node, field, parent, parentPath, Copy{fmt::format("_{}", i), step * float(i), turn * float(i)});
    }

    void Build(const Json& node, const std::string& field, tb::GameObject* parent, const std::string& parentPath,
               const Copy& copy) {
        // The placeholder lets an entry with a bad name be built anyway, so problems further
        // inside it are found in the same run.
        std::string name = "?";
        auto nameIt = node.find("name");
        if (nameIt == node.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
            // The slash separates names in object paths. FindObject would split such a name in two
            // and never reach the object.
            Error(field + ".name", "every object needs a name (a non-empty text)");
        } else if (nameIt->get<std::string>().find('/') != std::string::npos) {
            Error(field + ".name", "a name may not contain '/'");
        } else {
            name = nameIt->get<std::string>();
        }
        name += copy.suffix;

        tb::GameObject& go = parent ? parent->CreateChild(name) : scene_.CreateObject(name);
        if (!parent) roots.push_back(&go);
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

        // Decides who reports unknown fields: for a plain object every unread field is a mistake,
        // while in a prefab entry it may be one of the prefab's values.
        const bool isPrefab = node.contains("prefab");
        PrefabValues v(node, file_, field, path, errors_, {"children", "repeat"});
        v.Text("name", "");  // checked above
        go.SetTag(v.Text("tag", ""));
        const bool active = v.Bool("active", true);

        tb::Transform& t = go.transform();
        // The offset is added in the parent's space and is not rotated by the copy's turn, so
        // repeated objects form a straight row even when each one is turned.
        t.SetLocalPosition(v.Vec3("position", glm::vec3(0.0f)) + copy.offset);
        t.SetLocalEulerAngles(v.Vec3("rotation", glm::vec3(0.0f)) + copy.turn);
        glm::vec3 scale(1.0f);
        // A single number scales all axes alike and must lie in 0.0001 to 10000. Anything else, a
        // missing scale included, is read as three components, which may be negative but not 0.
        if (auto s = node.find("scale"); s != node.end() && s->is_number()) {
            scale = glm::vec3(v.Float("scale", 1.0f, 1e-4f, 1e4f));
        } else {
            scale = v.Vec3("scale", glm::vec3(1.0f));
            if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
                v.Error("scale", "no scale component may be 0");
                // Used only so that building can continue; the reported error already makes the
                // layout fail.
                scale = glm::vec3(1.0f);
            }
        }
        t.SetLocalScale(scale);

        const std::string model = v.Text("model", "");
        const bool shadows = v.Bool("shadows", true);
        // Has separates an entry without a model, which is fine, from one whose model is an empty
        // text, which AddModel reports as unknown.
        if (v.Has("model")) {
            if (auto* r = context_.AddModel(go, model, v.Where("model"))) r->castShadows = shadows;
        }
        for (PrefabValues& c : v.OptionalObjects("colliders")) AddCollider(go, c);
        for (PrefabValues& n : v.OptionalObjects("nav")) AddNavMarker(go, n);

        if (isPrefab) {
            const std::string type = v.Text("prefab");
            const PrefabRegistry::Entry* entry = type.empty() ? nullptr : prefabs_.Find(type);
            if (!type.empty() && !entry) v.Error("prefab", fmt::format("unknown prefab type \"{}\"", type));
            // With an unknown type no prefab is built, but the children below still are, so their
            // problems are reported too.
            if (entry) {
                if (entry->uniqueName) CheckUnique(name, v);
                // A second reader over the same entry, given the loader's own keys, so the
                // prefab's values can be dumped and checked apart from name, position and the
                // rest.
                PrefabValues values(node, file_, field, path, errors_, kNodeKeys);
                auto& instance = go.AddComponent<PrefabInstance>();
                // Type and values are filled in before build runs, so the component is complete
                // while the prefab's function works on the object.
                instance.type = type;
                instance.values = values.Dump();
                // An exception derived from std::exception becomes one more error line and the
                // remaining objects are still built. Other thrown types pass through.
                try {
                    entry->build(go, values, context_);
                } catch (const std::exception& ex) {
                    errors_.push_back(fmt::format("{}: prefab \"{}\" failed: {}", values.Here(), type, ex.what()));
                }
                // Has to follow build, since only then is it known which values the prefab has
                // read.
                values.ReportUnknown();
            }
        } else {
            v.ReportUnknown();
        }

        // Children come after the prefab's build, which therefore cannot find them yet; a prefab
        // that needs them has to queue a step with AfterBuild.
        if (auto children = node.find("children"); children != node.end())
            Nodes(*children, field + ".children", &go, path);
        // Switching off comes last, after the components, the prefab and the whole subtree have
        // been added.
        if (!active) go.SetActive(false);
    }

    // Names are compared across the whole layout, whatever the parent, and with the copy suffix,
    // so post_0 and post_1 do not clash. emplace keeps the first entry, so each later duplicate is
    // reported against the first use.
    void CheckUnique(const std::string& name, PrefabValues& v) {
        auto [it, inserted] = unique_.emplace(name, v.Here());
        if (!inserted) v.Error("name", fmt::format("duplicate name \"{}\" (first used at {})", name, it->second));
    }

    void AddCollider(tb::GameObject& go, PrefabValues& c) {
        // The switch relies on the order of this list: box is 0, sphere 1, capsule 2 and character
        // 3. A new type needs its case at the matching number.
        const int type = c.Choice("type", {"box", "sphere", "capsule", "character"});
        const glm::vec3 center = c.Vec3("center", glm::vec3(0.0f));
        const bool trigger = c.Bool("trigger", false);
        switch (type) {
            case 0: {
                auto& box = go.AddComponent<tb::BoxCollider>();
                box.center = center;
                box.size = c.Vec3("size", glm::vec3(1.0f));
                // The collider is already on the object at this point; the error makes BuildLayout
                // destroy it with the rest of the layout.
                if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0) c.Error("size", "sizes must be above 0");
                box.isTrigger = trigger;
                break;
            }
            case 1: {
                auto& sphere = go.AddComponent<tb::SphereCollider>();
                sphere.center = center;
                sphere.radius = c.Float("radius", 0.5f, 0.001f, 1000.0f);
                sphere.isTrigger = trigger;
                break;
            }
            case 2: {
                auto& capsule = go.AddComponent<tb::CapsuleCollider>();
                capsule.center = center;
                capsule.radius = c.Float("radius", 0.5f, 0.001f, 1000.0f);
                capsule.height = c.Float("height", 2.0f, 0.001f, 1000.0f);
                capsule.isTrigger = trigger;
                break;
            }
            case 3: {
                if (trigger) c.Error("trigger", "a character controller cannot be a trigger");
                auto& character = go.AddComponent<tb::CharacterController>();
                character.center = center;
                character.radius = c.Float("radius", 0.5f, 0.01f, 10.0f);
                character.height = c.Float("height", 2.0f, 0.02f, 20.0f);
                character.stepOffset = c.Float("stepOffset", 0.3f, 0.0f, 5.0f);
                character.slopeLimit = c.Float("slopeLimit", 45.0f, 0.0f, 90.0f);
                break;
            }
            default: break;
        }
        c.ReportUnknown();
    }

    void AddNavMarker(tb::GameObject& go, PrefabValues& n) {
        const int type = n.Choice("type", {"walkable", "obstacle"});
        const glm::vec3 center = n.Vec3("center", glm::vec3(0.0f));
        // Default sizes differ: walkable ground is flat, 1 by 0 by 1, while an obstacle is a full
        // unit cube.
        if (type == 0) {
            auto& ground = go.AddComponent<tb::NavWalkable>();
            ground.center = center;
            ground.size = n.Vec3("size", glm::vec3(1.0f, 0.0f, 1.0f));
        } else {
            auto& obstacle = go.AddComponent<tb::NavObstacle>();
            obstacle.center = center;
            obstacle.size = n.Vec3("size", glm::vec3(1.0f));
        }
        n.ReportUnknown();
    }

    tb::Scene& scene_;
    const PrefabRegistry& prefabs_;
    LayoutContext& context_;
    std::string file_;
    std::vector<std::string>& errors_;
    // Name of each prefab instance that must be unique, with the place of its first use for the
    // duplicate message.
    std::map<std::string, std::string> unique_;
};

// The view the scene opens with, until a camera rig takes over.
void ApplyView(tb::Scene& scene, PrefabValues& view) {
    const glm::vec3 position = view.Vec3("position");
    const glm::vec3 target = view.Vec3("lookAt");
    const float fov = view.Float("fov", 40.0f, 5.0f, 120.0f);
    view.ReportUnknown();
    // Two points closer than 0.0001 give no usable direction, and normalizing a zero vector would
    // put NaN into the camera rotation.
    if (glm::length(target - position) < 1e-4f) {
        view.Error("lookAt", "the camera must look away from its own position");
        return;
    }
    tb::SceneView* sceneView = scene.engine().GetService<tb::SceneView>();
    // The fields were checked before this point, so a wrong view is reported even when the engine
    // has no SceneView.
    if (!sceneView) return;
    // Starting from the current pose keeps any setting the layout does not give.
    tb::CameraPose pose = sceneView->cameraPose();
    pose.position = position;
    // The left-handed variant turns the camera's +Z axis towards the target, with world Y as up.
    pose.rotation = glm::quatLookAtLH(glm::normalize(target - position), glm::vec3(0, 1, 0));
    pose.fieldOfView = fov;
    sceneView->SetCamera(pose);
}

}  // namespace

bool BuildLayout(tb::Scene& scene, const std::string& text, const std::string& source,
                 const PrefabRegistry& prefabs, std::vector<std::string>& errors) {
    // The caller's list may already hold problems from other layouts, so success means that no
    // line was added, not that the list is empty.
    const size_t before = errors.size();
    Json doc;
    std::string why;
    if (!tb::ParseJsonText(text, doc, why)) {
        errors.push_back(fmt::format("{}: {}", source, why));
        return false;
    }
    if (!doc.is_object()) {
        errors.push_back(fmt::format("{}: the file must hold one JSON object", source));
        return false;
    }
    LayoutContext context(scene, source, errors);
    Builder builder(scene, prefabs, context, source, errors);
    PrefabValues top(doc, source, "", "", errors, {"objects", "view"});
    top.Text("scene", "");  // a label for people reading the file
    top.ReportUnknown();
    if (auto objects = doc.find("objects"); objects != doc.end()) {
        builder.Nodes(*objects, "objects", nullptr, "");
    } else {
        errors.push_back(source + ": objects: missing value");
    }
    // Runs even after errors, and before the final count, so references that cannot be resolved
    // also make the layout fail.
    context.RunAfterBuild();
    if (auto view = doc.find("view"); view != doc.end()) {
        PrefabValues reader(*view, source, "view", "", errors);
        if (!view->is_object()) {
            errors.push_back(source + ": view: expected an object");
        } else {
            ApplyView(scene, reader);
        }
    }
    if (errors.size() == before) return true;
    // Destroying the roots takes back the objects built from the entries, so a failed load does
    // not leave a half-built layout in the scene.
    for (tb::GameObject* root : builder.roots) scene.engine().scenes().Destroy(*root);
    return false;
}

// The path also serves as the source name, so it starts every message about this layout.
bool LoadLayout(tb::Scene& scene, const std::filesystem::path& file, const PrefabRegistry& prefabs,
                std::vector<std::string>& errors) {
    std::string text, why;
    if (!tb::ReadTextFile(file, text, why)) {
        errors.push_back(fmt::format("{}: {}", file.string(), why));
        return false;
    }
    return BuildLayout(scene, text, file.string(), prefabs, errors);
}

// Shows at most 8 problems, one per line, and counts the rest: 11 problems give 8 lines and "(and
// 3 more problems)". An empty list gives an empty text.
std::string LayoutErrorText(const std::vector<std::string>& errors) {
    constexpr size_t kShown = 8;
    std::string out;
    for (size_t i = 0; i < errors.size() && i < kShown; ++i) out += (i ? "\n" : "") + errors[i];
    if (errors.size() > kShown) out += fmt::format("\n(and {} more problems)", errors.size() - kShown);
    return out;
}
