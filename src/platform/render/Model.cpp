// Model files: parsing, validation and baking to part meshes.
#include "platform/render/Model.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "platform/base/TextFile.h"
#include "platform/render/RenderTypes.h"

namespace tb {
namespace {

using nlohmann::json;

// Thrown inside this file only, caught at the entry points.
struct ModelError {
    // Path to the bad value, such as parts[0].primitives[2].color. ParseModel puts the source name
    // before it.
    std::string field;
    std::string problem;
};

// Leaves through an exception, so the code after a failed check may rely on the value's type.
// Calls belong below ParseModel, which catches ModelError; the type does not derive from
// std::exception, so a handler for that alone would miss it.
[[noreturn]] void Fail(const std::string& field, const std::string& problem) { throw ModelError{field, problem}; }

// Allowed keys of an object; keys starting with '_' are comments.
void CheckKeys(const json& obj, const std::string& field, std::initializer_list<const char*> allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& k = it.key();
        if (!k.empty() && k[0] == '_') continue;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
            Fail(field.empty() ? k : field + "." + k, "unknown field");
    }
}

// Accepts #rrggbb and #rgb in either case and writes rgb only on success. The length test comes
// first, so reading the first character of an empty text cannot happen.
bool ParseHex(std::string_view text, uint32_t& rgb) {
    if (text.size() != 7 && text.size() != 4) return false;
    if (text[0] != '#') return false;
    uint32_t v = 0;
    for (char c : text.substr(1)) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    if (text.size() == 4) {  // #rgb
        // Multiplying by 17 repeats a hex digit: #f80 gives 15 * 17 = 255, 8 * 17 = 136 and 0, the
        // same as #ff8800.
        uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
        v = (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    rgb = v;
    return true;
}

float Number(const json& v, const std::string& field) {
    if (!v.is_number()) Fail(field, "expected a number");
    return v.get<float>();
}

glm::vec3 Vec3(const json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        Fail(field, "expected 3 numbers [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Both limits are allowed values. A number held as floating point, such as 8.0, is refused even
// though it is whole.
int Integer(const json& v, const std::string& field, int lo, int hi) {
    if (!v.is_number_integer()) Fail(field, "expected a whole number");
    int n = v.get<int>();
    if (n < lo || n > hi) Fail(field, fmt::format("{} is out of range {}..{}", n, lo, hi));
    return n;
}

// A text starting with '#' is read as hex and never looked up, so a palette entry whose name
// starts with '#' cannot be reached.
uint32_t Color(const json& v, const std::string& field, const Palette& palette) {
    if (!v.is_string()) Fail(field, "expected a colour: \"#rrggbb\" or a palette name");
    const std::string s = v.get<std::string>();
    uint32_t rgb = 0;
    if (s.starts_with('#')) {
        if (!ParseHex(s, rgb)) Fail(field, fmt::format("\"{}\" is not a #rrggbb colour", s));
    } else {
        auto it = palette.find(s);
        if (it == palette.end()) Fail(field, fmt::format("unknown palette colour \"{}\"", s));
        rgb = it->second;
    }
    return PackColor(ColorFromHex(rgb));
}

// Checks one primitive and appends its triangles to the mesh in coordinates relative to the pivot.
// A failure throws before this primitive adds triangles, but those of earlier primitives stay in
// the mesh; ParseModel discards the whole model then.
void AddPrimitive(MeshData& mesh, const json& p, const std::string& field, const Palette& palette,
                  const glm::vec3& pivot) {
    if (!p.is_object()) Fail(field, "expected an object");
    if (!p.contains("type")) Fail(field + ".type", "missing");
    if (!p["type"].is_string()) Fail(field + ".type", "expected text");
    const std::string type = p["type"].get<std::string>();
    // A new primitive has to be added here, in the message, in the key lists and in the dispatch
    // at the end. If it were missing from the dispatch, it would be accepted and draw nothing.
    static const std::set<std::string> kTypes = {"box",   "cylinder", "cone",  "sphere",
                                                 "pyramid", "wedge",  "plane", "torus"};
    if (!kTypes.count(type))
        Fail(field + ".type",
             fmt::format("unknown primitive \"{}\" (box, cylinder, cone, sphere, pyramid, wedge, plane, torus)", type));
    // The allowed keys depend on the type, which is why the type is read first. An option of
    // another shape, such as segments on a box, is an error and not silently ignored.
    if (type == "cylinder")
        CheckKeys(p, field, {"type", "color", "position", "rotation", "scale", "segments"});
    else if (type == "cone")
        CheckKeys(p, field, {"type", "color", "position", "rotation", "scale", "segments", "topRadius"});
    else if (type == "sphere")
        CheckKeys(p, field, {"type", "color", "position", "rotation", "scale", "subdivisions"});
    else if (type == "torus")
        CheckKeys(p, field, {"type", "color", "position", "rotation", "scale", "segments", "sides", "tube"});
    else
        CheckKeys(p, field, {"type", "color", "position", "rotation", "scale"});

    if (!p.contains("color")) Fail(field + ".color", "missing");
    uint32_t color = Color(p["color"], field + ".color", palette);
    glm::vec3 pos = p.contains("position") ? Vec3(p["position"], field + ".position") : glm::vec3(0.0f);
    glm::vec3 rot = p.contains("rotation") ? Vec3(p["rotation"], field + ".rotation") : glm::vec3(0.0f);
    glm::vec3 scale(1.0f);
    if (p.contains("scale")) {
        const json& s = p["scale"];
        if (s.is_number())
            scale = glm::vec3(s.get<float>());
        else if (s.is_array())
            scale = Vec3(s, field + ".scale");
        else
            Fail(field + ".scale", "expected a number or 3 numbers [x, y, z]");
        // A zero axis would flatten the shape, and AddTriangle would drop the faces left without
        // area. Negative values pass: they mirror the shape, and the primitives correct the
        // winding. The rule holds for a plane's Y as well, although a plane has no height.
        if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) Fail(field + ".scale", "must not be 0");
    }
    // Rotation order matches the scene's transforms: Z, then X, then Y.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), pos - pivot);
    // Each call multiplies on the right, so the last one acts on a vertex first: scale, then Z, X
    // and Y, then the move. Scaling therefore follows the primitive's own axes, before it is
    // turned. The angles in the file are degrees.
    m = glm::rotate(m, glm::radians(rot.y), {0, 1, 0});
    m = glm::rotate(m, glm::radians(rot.x), {1, 0, 0});
    m = glm::rotate(m, glm::radians(rot.z), {0, 0, 1});
    m = glm::scale(m, scale);

    // Supplies the default only when the key is absent; a value outside the range is an error. The
    // ranges lie within the clamps of the primitives, so those never change a number from a model
    // file.
    auto opt = [&](const char* key, int lo, int hi, int def) {
        return p.contains(key) ? Integer(p[key], field + "." + key, lo, hi) : def;
    };
    auto optF = [&](const char* key, float lo, float hi, float def) {
        if (!p.contains(key)) return def;
        float v = Number(p[key], field + "." + key);
        if (v < lo || v > hi) Fail(field + "." + key, fmt::format("{} is out of range {}..{}", v, lo, hi));
        return v;
    };
    if (type == "box") primitives::Box(mesh, m, color);
    else if (type == "cylinder") primitives::Cylinder(mesh, m, color, opt("segments", 3, 64, 8));
    else if (type == "cone") primitives::Cone(mesh, m, color, opt("segments", 3, 64, 8), optF("topRadius", 0.0f, 4.0f, 0.0f));
    else if (type == "sphere") primitives::Sphere(mesh, m, color, opt("subdivisions", 0, 3, 1));
    else if (type == "pyramid") primitives::Pyramid(mesh, m, color);
    else if (type == "wedge") primitives::Wedge(mesh, m, color);
    else if (type == "plane") primitives::Plane(mesh, m, color);
    else if (type == "torus")
        primitives::Torus(mesh, m, color, opt("segments", 3, 64, 12), opt("sides", 3, 32, 6), optF("tube", 0.02f, 0.5f, 0.25f));
}

// The part's pivot must be set before this call, because it is subtracted from every primitive's
// position as the mesh is built.
void AddPrimitives(ModelPart& part, const json& list, const std::string& field, const Palette& palette) {
    if (!list.is_array()) Fail(field, "expected a list of primitives");
    if (list.empty()) Fail(field, "must hold at least one primitive");
    for (size_t i = 0; i < list.size(); ++i)
        AddPrimitive(part.mesh, list[i], fmt::format("{}[{}]", field, i), palette, part.pivot);
}

// Fills the model or throws partway, leaving it half built, so the caller passes one it can throw
// away. Parts are handled in file order, and each is added to the list only after its own checks
// and meshes are done.
void ParseInto(const json& root, std::string_view fallbackName, const Palette& palette, ModelData& model) {
    if (!root.is_object()) Fail("(top level)", "expected an object");
    CheckKeys(root, "", {"name", "primitives", "parts"});
    model = ModelData{};
    model.name = std::string(fallbackName);
    if (root.contains("name")) {
        if (!root["name"].is_string() || root["name"].get<std::string>().empty()) Fail("name", "expected non-empty text");
        model.name = root["name"].get<std::string>();
    }
    const bool hasPrims = root.contains("primitives"), hasParts = root.contains("parts");
    // Equal flags mean that both or neither were given, so one comparison catches both mistakes.
    if (hasPrims == hasParts) Fail("parts", "give either \"primitives\" or \"parts\" (exactly one)");
    if (hasPrims) {
        ModelPart part;
        // The short form becomes a model with one part, so later code deals only with parts.
        part.name = "root";
        AddPrimitives(part, root["primitives"], "primitives", palette);
        model.parts.push_back(std::move(part));
    } else {
        const json& parts = root["parts"];
        if (!parts.is_array() || parts.empty()) Fail("parts", "expected a non-empty list of parts");
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string field = fmt::format("parts[{}]", i);
            const json& pj = parts[i];
            if (!pj.is_object()) Fail(field, "expected an object");
            CheckKeys(pj, field, {"name", "parent", "pivot", "primitives"});
            ModelPart part;
            if (!pj.contains("name") || !pj["name"].is_string() || pj["name"].get<std::string>().empty())
                Fail(field + ".name", "expected non-empty text");
            part.name = pj["name"].get<std::string>();
            if (model.FindPart(part.name) >= 0) Fail(field + ".name", fmt::format("part \"{}\" is named twice", part.name));
            if (pj.contains("parent")) {
                if (!pj["parent"].is_string()) Fail(field + ".parent", "expected the name of an earlier part");
                const std::string parent = pj["parent"].get<std::string>();
                // This part is not in the list yet, so it can name neither itself nor a later one.
                // Parents therefore have smaller indices than their children and no cycle can
                // form, which lets one forward pass over the parts meet each parent first.
                part.parent = model.FindPart(parent);
                if (part.parent < 0)
                    Fail(field + ".parent", fmt::format("no earlier part is named \"{}\"", parent));
            }
            // Set before AddPrimitives, which needs it. With a pivot of (0, 2, 0), a unit box at
            // (0, 2.5, 0) is stored around (0, 0.5, 0).
            if (pj.contains("pivot")) part.pivot = Vec3(pj["pivot"], field + ".pivot");
            if (!pj.contains("primitives")) Fail(field + ".primitives", "missing");
            AddPrimitives(part, pj["primitives"], field + ".primitives", palette);
            model.parts.push_back(std::move(part));
        }
    }
    // The first part sets the bounds and the rest widen them. Starting from zero would always draw
    // the origin into the box. At least one part exists by now, so they do get set.
    bool first = true;
    for (const auto& part : model.parts) {
        glm::vec3 mn, mx;
        part.mesh.Bounds(mn, mx);
        // Brings the mesh back to model space: the box above spans 0 to 1 in its mesh and 2 to 3
        // in the model. Only the part's own pivot is added, so pivots are model positions and not
        // offsets from the parent's pivot.
        mn += part.pivot;
        mx += part.pivot;
        model.boundsMin = first ? mn : glm::min(model.boundsMin, mn);
        model.boundsMax = first ? mx : glm::max(model.boundsMax, mx);
        first = false;
    }
}

}  // namespace

// A linear search giving the index into parts, or -1. ParseInto also uses it on the unfinished
// list, both to refuse repeated names and to find parents.
int ModelData::FindPart(std::string_view partName) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == partName) return static_cast<int>(i);
    return -1;
}

int ModelData::TriangleCount() const {
    int n = 0;
    for (const auto& p : parts) n += p.mesh.TriangleCount();
    return n;
}

// On failure the error is set and out keeps its old contents, since the entries are collected in a
// local palette first.
bool ParsePalette(const std::string& jsonText, std::string_view source, Palette& out, std::string& error) {
    json root;
    std::string why;
    if (!ParseJsonText(jsonText, root, why)) {
        error = fmt::format("{}: {}", source, why);
        return false;
    }
    // Other keys beside colors are ignored here.
    if (!root.is_object() || !root.contains("colors") || !root["colors"].is_object()) {
        error = fmt::format("{}: colors: expected an object of name: \"#rrggbb\"", source);
        return false;
    }
    Palette p;
    // Every entry must be a colour. The '_' comment keys that model files allow are not skipped in
    // this object.
    for (auto it = root["colors"].begin(); it != root["colors"].end(); ++it) {
        uint32_t rgb = 0;
        if (!it.value().is_string() || !ParseHex(it.value().get<std::string>(), rgb)) {
            error = fmt::format("{}: colors.{}: expected \"#rrggbb\"", source, it.key());
            return false;
        }
        p[it.key()] = rgb;
    }
    out = std::move(p);
    return true;
}

bool LoadPalette(const std::filesystem::path& file, Palette& out, std::string& error) {
    std::string text, why;
    if (!ReadTextFile(file, text, why)) {
        error = fmt::format("{}: {}", file.string(), why);
        return false;
    }
    return ParsePalette(text, file.string(), out, error);
}

// The entry point for model text, and where exceptions from parsing become an error message. On
// failure out is unchanged.
bool ParseModel(const std::string& jsonText, std::string_view source, std::string_view fallbackName,
                const Palette& palette, ModelData& out, std::string& error) {
    json root;
    std::string why;
    if (!ParseJsonText(jsonText, root, why)) {
        error = fmt::format("{}: {}", source, why);
        return false;
    }
    try {
        ModelData model;
        // Works on a local model, so whatever was built before a throw is dropped with it.
        ParseInto(root, fallbackName, palette, model);
        out = std::move(model);
        return true;
    } catch (const ModelError& e) {
        error = fmt::format("{}: {}: {}", source, Excerpt(e.field, 120), e.problem);
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", source, Excerpt(e.what(), 160));
    }
    return false;
}

// The file name without its extension serves as the model's name when the text gives none:
// crate.json becomes crate.
bool LoadModelFile(const std::filesystem::path& file, const Palette& palette, ModelData& out, std::string& error) {
    std::string text, why;
    if (!ReadTextFile(file, text, why)) {
        error = fmt::format("{}: {}", file.string(), why);
        return false;
    }
    return ParseModel(text, file.string(), file.stem().string(), palette, out, error);
}

// Loads what it can: a bad file adds a message to errors and the others still load. The result can
// therefore be shorter than the file list, or empty, and callers have to look at errors to tell
// why.
std::vector<ModelData> LoadModelFolder(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    std::vector<ModelData> models;
    Palette palette;
    std::string error;
    const auto palettePath = folder / "palette.json";
    // A folder without a palette is fine. If the palette is broken, it stays empty and loading
    // goes on: models with only hex colours still load, while those using palette names each
    // report an unknown colour.
    if (std::filesystem::exists(palettePath) && !LoadPalette(palettePath, palette, error)) errors.push_back(error);
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and is reported below.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json" && entry.path().filename() != "palette.json")
            files.push_back(entry.path());
    if (ec) errors.push_back(fmt::format("{}: cannot be listed: {}", folder.string(), ec.message()));
    // Directory order is unspecified. Sorting gives the models a repeatable order and settles
    // which of two files with the same model name wins.
    std::sort(files.begin(), files.end());
    std::set<std::string> names;
    for (const auto& f : files) {
        ModelData m;
        if (!LoadModelFile(f, palette, m, error)) {
            errors.push_back(error);
            continue;
        }
        // Compares the names of the models, not of the files: if a.json and b.json both say
        // "crate", a.json is kept and b.json reported. A file that failed to load has not claimed
        // its name.
        if (!names.insert(m.name).second) {
            errors.push_back(fmt::format("{}: name: model \"{}\" is defined twice", f.string(), m.name));
            continue;
        }
        models.push_back(std::move(m));
    }
    return models;
}

}  // namespace tb
