// Layout files: field reading with errors, the toolkit's component types,
// checking the whole tree, then building it.
#include "platform/ui/UiLayoutLoader.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/Log.h"
#include "platform/base/TextFile.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/JoystickView.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace tb {

using json = nlohmann::json;

// ------------------------------------------------------------ field reader

UiFieldReader::UiFieldReader(const json& object, std::string prefix, std::string suffix,
                             std::vector<std::string>& errors, GameObject* self)
    : object_(object), prefix_(std::move(prefix)), suffix_(std::move(suffix)), errors_(errors), self_(self) {}

std::string UiFieldReader::Where(std::string_view key) const { return fmt::format("{}.{}{}", prefix_, key, suffix_); }

// Errors are collected and not thrown, so one check can report many mistakes at once.
void UiFieldReader::Error(std::string_view key, std::string_view message) {
    errors_.push_back(fmt::format("{}: {}", Where(key), message));
}

// Does not mark the key as read, unlike FindKey.
bool UiFieldReader::Has(const char* key) const { return object_.is_object() && object_.contains(key); }

const json* UiFieldReader::FindKey(const char* key) {
    // Marked as read even when the key is absent or has the wrong type, so that ReportUnknown does
    // not report a known field a second time.
    read_.insert(key);
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

// Returns false both for an absent key and for a wrong type, and leaves out untouched in both
// cases, so the default already in it stands. Only the wrong type adds an error. The other typed
// readers keep the same contract.
bool UiFieldReader::Float(const char* key, float& out) {
    const json* v = FindKey(key);
    if (!v) return false;
    if (!v->is_number()) {
        Error(key, fmt::format("expected a number, got {}", JsonExcerpt(*v)));
        return false;
    }
    out = v->get<float>();
    return true;
}

bool UiFieldReader::Int(const char* key, int& out) {
    const json* v = FindKey(key);
    if (!v) return false;
    // Goes by how the number is written: 3 passes, 3.0 is a floating-point value in JSON and is
    // refused.
    if (!v->is_number_integer()) {
        Error(key, fmt::format("expected a whole number, got {}", JsonExcerpt(*v)));
        return false;
    }
    out = v->get<int>();
    return true;
}

bool UiFieldReader::Bool(const char* key, bool& out) {
    const json* v = FindKey(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Error(key, fmt::format("expected true or false, got {}", JsonExcerpt(*v)));
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool UiFieldReader::String(const char* key, std::string& out) {
    const json* v = FindKey(key);
    if (!v) return false;
    if (!v->is_string()) {
        Error(key, fmt::format("expected a text, got {}", JsonExcerpt(*v)));
        return false;
    }
    out = v->get<std::string>();
    return true;
}

// Writes count values to out, which must have room for them. Length and element types are checked
// before the first write, so a bad array changes nothing.
bool UiFieldReader::Floats(const char* key, float* out, int count) {
    const json* v = FindKey(key);
    if (!v) return false;
    bool ok = v->is_array() && int(v->size()) == count;
    if (ok)
        for (const auto& e : *v) ok = ok && e.is_number();
    if (!ok) {
        Error(key, fmt::format("expected an array of {} numbers, got {}", count, JsonExcerpt(*v)));
        return false;
    }
    for (int i = 0; i < count; ++i) out[i] = (*v)[size_t(i)].get<float>();
    return true;
}

bool UiFieldReader::Vec2(const char* key, glm::vec2& out) {
    float f[2];
    if (!Floats(key, f, 2)) return false;
    out = {f[0], f[1]};
    return true;
}

// Takes a hex text or an array of three or four numbers. Without an alpha part the colour is
// opaque.
bool UiFieldReader::Color(const char* key, glm::vec4& out) {
    const json* v = FindKey(key);
    if (!v) return false;
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        // Requires hex digits in every place after '#', which is what keeps the stoi calls below
        // from throwing.
        const bool shape = !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
                           s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shape) {
            Error(key, fmt::format("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got {}", JsonExcerpt(*v)));
            return false;
        }
        // "#FF8000" gives 255 / 255 = 1, 128 / 255 = about 0.5 and 0, with alpha 1.
        auto byte = [&](size_t at) { return float(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    bool ok = v->is_array() && (v->size() == 3 || v->size() == 4);
    if (ok)
        for (const auto& e : *v) ok = ok && e.is_number() && e.get<float>() >= 0.0f && e.get<float>() <= 1.0f;
    if (!ok) {
        Error(key, fmt::format("expected a colour \"#RRGGBB(AA)\" or [r, g, b(, a)] in 0..1, got {}", JsonExcerpt(*v)));
        return false;
    }
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
    return true;
}

// Gives the position of the matching name, so the order of names decides the meaning of the
// result. The match is exact, including upper and lower case. A value that is not a text ends in
// the same error as an unknown name.
bool UiFieldReader::Choice(const char* key, int& out, const std::vector<std::string_view>& names) {
    const json* v = FindKey(key);
    if (!v) return false;
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == s) {
                out = int(i);
                return true;
            }
        }
    }
    std::string list;
    for (auto n : names) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", n);
    Error(key, fmt::format("expected one of {}, got {}", list, JsonExcerpt(*v)));
    return false;
}

// Remembers the path as well as reading it, so that CheckNode can test it against the layout once
// the component's fields are read. An empty path is accepted and means the node itself.
bool UiFieldReader::Path(const char* key, std::string& out) {
    if (!String(key, out)) return false;
    paths_.push_back({key, out});
    return true;
}

// Works in the link step, where self_ is the built object that carries the component. Without
// self_, or when the field is absent or not a text, the result is null and no error is added,
// since checking has already reported such mistakes.
GameObject* UiFieldReader::Object(const char* key) const {
    if (!self_ || !object_.is_object()) return nullptr;
    auto it = object_.find(key);
    if (it == object_.end() || !it->is_string()) return nullptr;
    const std::string p = it->get<std::string>();
    return p.empty() ? self_ : self_->Find(p);
}

// Must run after the fields have been read, because it reports each key that is neither in read_
// nor in allowed. This is what catches misspelt field names.
void UiFieldReader::ReportUnknown(const std::set<std::string, std::less<>>& allowed) {
    if (!object_.is_object()) return;
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (!read_.count(it.key()) && !allowed.count(it.key())) Error(it.key(), "unknown field");
}

// ------------------------------------------------------------ component types

namespace {

// The position of a name is its enum value, so the order must match TextAnchor: "MiddleCenter" is
// 4, which Text splits into column 1 and row 1.
const std::vector<std::string_view> kAnchors{"UpperLeft",  "UpperCenter",  "UpperRight",
                                             "MiddleLeft", "MiddleCenter", "MiddleRight",
                                             "LowerLeft",  "LowerCenter",  "LowerRight"};

void ReadGraphic(Graphic& g, UiFieldReader& r) {
    r.Color("color", g.color);
    r.Bool("raycastTarget", g.raycastTarget);
}

// The four numbers are taken in the order of RectOffset's members. Without a valid array the
// padding keeps its default.
void ReadPadding(RectOffset& p, UiFieldReader& r) {
    float f[4];
    if (r.Floats("padding", f, 4)) p = {f[0], f[1], f[2], f[3]};
}

// Leaves spacing out because its type differs: rows and columns read one number, the grid a pair.
void ReadGroup(LayoutGroup& g, UiFieldReader& r) {
    ReadPadding(g.padding, r);
    r.Enum("childAlignment", g.childAlignment, kAnchors);
    r.Bool("reverseArrangement", g.reverseArrangement);
}

void ReadRowColumn(HorizontalOrVerticalLayoutGroup& g, UiFieldReader& r) {
    ReadGroup(g, r);
    r.Float("spacing", g.spacing);
    r.Bool("childControlWidth", g.childControlWidth);
    r.Bool("childControlHeight", g.childControlHeight);
    r.Bool("childForceExpandWidth", g.childForceExpandWidth);
    r.Bool("childForceExpandHeight", g.childForceExpandHeight);
}

// Anchor presets for the common cases.
struct AnchorPreset {
    // Equal min and max pin the rectangle to a point; where they differ it stretches between them.
    // "top-stretch" runs from (0, 1) to (1, 1), the full width along the top edge, as y = 1 is the
    // top.
    std::string_view name;
    glm::vec2 min, max;
};
const AnchorPreset kPresets[] = {
    {"stretch", {0, 0}, {1, 1}},          {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"top", {0.5f, 1}, {0.5f, 1}},        {"bottom", {0.5f, 0}, {0.5f, 0}},
    {"left", {0, 0.5f}, {0, 0.5f}},       {"right", {1, 0.5f}, {1, 0.5f}},
    {"top-left", {0, 1}, {0, 1}},         {"top-right", {1, 1}, {1, 1}},
    {"bottom-left", {0, 0}, {0, 0}},      {"bottom-right", {1, 0}, {1, 0}},
    {"top-stretch", {0, 1}, {1, 1}},      {"bottom-stretch", {0, 0}, {1, 0}},
    {"left-stretch", {0, 0}, {0, 1}},     {"right-stretch", {1, 0}, {1, 1}},
    {"middle-stretch", {0, 0.5f}, {1, 0.5f}}, {"center-stretch", {0.5f, 0}, {0.5f, 1}},
};

const std::set<std::string, std::less<>> kNodeKeys{"name",     "active",   "anchors", "anchorMin", "anchorMax",
                                                   "pivot",    "position", "size",    "scale",     "rotation",
                                                   "components", "children"};

// Node fields: rect, scale, rotation (read into a scratch when checking).
void ReadNode(GameObject* g, RectTransform& rt, UiFieldReader& r, bool& active) {
    // Used by CheckNode with a scratch rectangle and no object, and by BuildNode with the real
    // ones, so both read the same fields by the same rules.
    r.Bool("active", active);
    std::string preset;
    std::vector<std::string_view> names;
    for (const auto& p : kPresets) names.push_back(p.name);
    int which = -1;
    // The names are collected in table order, so the choice is directly an index into kPresets.
    // The preset is applied before anchorMin and anchorMax, which lets a layout take a preset and
    // then override one corner.
    if (r.Choice("anchors", which, names)) rt.SetAnchors(kPresets[which].min, kPresets[which].max);
    glm::vec2 v;
    if (r.Vec2("anchorMin", v)) rt.SetAnchorMin(v);
    if (r.Vec2("anchorMax", v)) rt.SetAnchorMax(v);
    if (r.Vec2("pivot", v)) rt.SetPivot(v);
    if (r.Vec2("position", v)) rt.SetAnchoredPosition(v);
    if (r.Vec2("size", v)) rt.SetSizeDelta(v);
    glm::vec2 scale(1.0f);
    float rotation = 0.0f;
    // Read even when there is no object, so that checking reports wrong types and knows the keys.
    // They are applied only when the layout gives them, which leaves the transform's defaults
    // alone otherwise.
    const bool hasScale = r.Vec2("scale", scale);
    const bool hasRotation = r.Float("rotation", rotation);
    if (g && hasScale) g->transform().SetLocalScale({scale.x, scale.y, 1.0f});
    if (g && hasRotation) g->transform().SetLocalEulerAngles({0.0f, 0.0f, rotation});
}

}  // namespace

// Registers each component type with a function that reads its fields and, where it refers to
// other objects, one that links them. The first runs twice, on a scratch component when checking
// and on the real one when building, so it must touch nothing but the component and the reader.
// The second runs after the whole tree exists.
UiLayoutLoader::UiLayoutLoader() {
    Register<Canvas>("Canvas", [](Canvas& c, UiFieldReader& r) {
        glm::vec2 ref = c.referenceResolution();
        if (r.Vec2("referenceResolution", ref)) c.SetReferenceResolution(ref);
        float m = c.matchWidthOrHeight();
        if (r.Float("match", m)) {
            // The value is set despite the error. That does no harm, since checking works on a
            // scratch component and an error stops the build before any object is made.
            if (m < 0 || m > 1) r.Error("match", "must be within 0..1");
            c.SetMatchWidthOrHeight(m);
        }
        int order = 0;
        if (r.Int("sortingOrder", order)) c.SetSortingOrder(order);
    });
    Register<Image>("Image", [](Image& i, UiFieldReader& r) {
        ReadGraphic(i, r);
        r.String("sprite", i.sprite);
        r.Enum("fillMethod", i.fillMethod, {"None", "Horizontal", "Vertical", "Radial360"});
        if (r.Float("fillAmount", i.fillAmount) && (i.fillAmount < 0 || i.fillAmount > 1))
            r.Error("fillAmount", "must be within 0..1");
        r.Int("fillOrigin", i.fillOrigin);
        r.Bool("preserveAspect", i.preserveAspect);
        r.Float("cornerRadius", i.cornerRadius);
        r.Float("borderWidth", i.borderWidth);
        r.Color("borderColor", i.borderColor);
        // Read here just to check its type and mark the key as known. BuildNode reads it again and
        // queues the resizing for Build.
        bool native = false;
        r.Bool("nativeSize", native);
    });
    Register<Text>("Text", [](Text& t, UiFieldReader& r) {
        ReadGraphic(t, r);
        r.String("text", t.text);
        r.String("font", t.font);
        if (r.Float("fontSize", t.fontSize) && t.fontSize <= 0) r.Error("fontSize", "must be above 0");
        r.Enum("alignment", t.alignment, kAnchors);
        r.Bool("wrap", t.wrap);
        r.Bool("bestFit", t.bestFit);
        r.Float("bestFitMinSize", t.bestFitMinSize);
        r.Float("bestFitMaxSize", t.bestFitMaxSize);
        // Compared after both are read, defaults included: a bestFitMinSize of 70 alone is an
        // error, because the maximum stays at 64.
        if (t.bestFitMinSize > t.bestFitMaxSize) r.Error("bestFitMinSize", "is larger than bestFitMaxSize");
        r.Float("lineSpacing", t.lineSpacing);
        r.Color("outlineColor", t.outlineColor);
        r.Float("outlineWidth", t.outlineWidth);
    });
    Register<Button>(
        "Button",
        [](Button& b, UiFieldReader& r) {
            r.Bool("interactable", b.interactable);
            r.Color("normalColor", b.normalColor);
            r.Color("pressedColor", b.pressedColor);
            r.Color("disabledColor", b.disabledColor);
            r.Float("pressedScale", b.pressedScale);
            r.Bool("focusDefault", b.focusDefault);
            std::string path;
            // Records the path for CheckNode. The string itself is dropped, and the link function
            // reads it again through Object.
            r.Path("targetGraphic", path);
        },
        [](Button& b, UiFieldReader& r) {
            if (GameObject* g = r.Object("targetGraphic")) b.targetGraphic = g->GetComponent<Graphic>();
        });
    Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, UiFieldReader& r) {
        if (r.Float("alpha", g.alpha) && (g.alpha < 0 || g.alpha > 1)) r.Error("alpha", "must be within 0..1");
        r.Bool("interactable", g.interactable);
        r.Bool("blocksRaycasts", g.blocksRaycasts);
        r.Bool("ignoreParentGroups", g.ignoreParentGroups);
    });
    // Has no fields of its own, so any key besides "type" is reported as unknown.
    Register<RectMask2D>("RectMask2D", [](RectMask2D&, UiFieldReader&) {});
    Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", [](HorizontalLayoutGroup& g, UiFieldReader& r) { ReadRowColumn(g, r); });
    Register<VerticalLayoutGroup>("VerticalLayoutGroup", [](VerticalLayoutGroup& g, UiFieldReader& r) { ReadRowColumn(g, r); });
    Register<GridLayoutGroup>("GridLayoutGroup", [](GridLayoutGroup& g, UiFieldReader& r) {
        ReadGroup(g, r);
        r.Vec2("cellSize", g.cellSize);
        r.Vec2("spacing", g.spacing);
        r.Enum("startAxis", g.startAxis, {"Horizontal", "Vertical"});
        r.Enum("constraint", g.constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
        // A grid with a fixed number of columns or rows needs at least one. The default is not
        // tested, only a value given in the layout.
        if (r.Int("constraintCount", g.constraintCount) && g.constraintCount < 1)
            r.Error("constraintCount", "must be at least 1");
    });
    Register<LayoutElement>("LayoutElement", [](LayoutElement& e, UiFieldReader& r) {
        r.Bool("ignoreLayout", e.ignoreLayout);
        r.Float("minWidth", e.minWidth);
        r.Float("minHeight", e.minHeight);
        r.Float("preferredWidth", e.preferredWidth);
        r.Float("preferredHeight", e.preferredHeight);
        r.Float("flexibleWidth", e.flexibleWidth);
        r.Float("flexibleHeight", e.flexibleHeight);
    });
    Register<ContentSizeFitter>("ContentSizeFitter", [](ContentSizeFitter& f, UiFieldReader& r) {
        // Shared by both axes; the order must match the enum of the fitter's two fields.
        const std::vector<std::string_view> modes{"Unconstrained", "MinSize", "PreferredSize"};
        r.Enum("horizontalFit", f.horizontalFit, modes);
        r.Enum("verticalFit", f.verticalFit, modes);
    });
    Register<ScrollRect>(
        "ScrollRect",
        [](ScrollRect& s, UiFieldReader& r) {
            std::string path;
            // Path also fails when content has the wrong type, and that error is already in the
            // list. Only a field that is absent needs the extra message.
            if (!r.Path("content", path)) {
                if (!r.Has("content")) r.Error("content", "is required (path of the content object)");
            }
            // Optional: an empty viewport handle makes the scroll rect use its own object.
            r.Path("viewport", path);
            r.Bool("horizontal", s.horizontal);
            r.Bool("vertical", s.vertical);
            r.Enum("movementType", s.movementType, {"Unrestricted", "Elastic", "Clamped"});
            r.Float("elasticity", s.elasticity);
            r.Bool("inertia", s.inertia);
            r.Float("decelerationRate", s.decelerationRate);
            r.Bool("clipContent", s.clipContent);
        },
        [](ScrollRect& s, UiFieldReader& r) {
            // The layout names an object, while the handle wants that object's RectTransform.
            // Fields that were not given leave their handles empty.
            if (GameObject* g = r.Object("content")) s.content = &RectOf(*g);
            if (GameObject* g = r.Object("viewport")) s.viewport = &RectOf(*g);
        });
    Register<JoystickView>("JoystickView", [](JoystickView& j, UiFieldReader& r) {
        r.Float("activeAreaTop", j.config.activeAreaTop);
        r.Float("radiusFraction", j.config.radiusFraction);
        r.Float("deadZone", j.config.deadZone);
        r.Bool("followPointer", j.config.followPointer);
        r.Color("baseColor", j.baseColor);
        r.Color("ringColor", j.ringColor);
        r.Color("knobColor", j.knobColor);
        r.Float("ringWidth", j.ringWidth);
        r.Float("knobFraction", j.knobFraction);
    });
}

UiLayoutLoader::~UiLayoutLoader() = default;

// ------------------------------------------------------------ checking

namespace {
// The JSON node a child-name path leads to from `node`, or null.
const json* FindJsonPath(const json& node, const std::string& path) {
    // Follows child names through the JSON in the way the link step later follows them through the
    // built objects. "List/Row" looks for a child "List" and then for "Row" below it; an empty
    // path stays at the node.
    if (path.empty()) return &node;
    const json* at = &node;
    size_t start = 0;
    // The <= lets a trailing slash through as one more, empty part. No valid node has an empty
    // name, so "List/" finds nothing.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const json* next = nullptr;
        if (at->contains("children") && (*at)["children"].is_array())
            for (const auto& c : (*at)["children"])
                if (c.is_object() && c.contains("name") && c["name"] == part) {
                    next = &c;
                    break;
                }
        // One missing step ends the search, so a partly matching path counts as not found.
        if (!next) return nullptr;
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}
}  // namespace

// Checks one node and then its children, adding to errors as it goes and creating no scene
// objects. path is the position in the JSON ("root.children[2]") and names the chain of object
// names ("HUD/TopBar"); messages carry both, so a mistake can be found in the file and in the
// tree.
void UiLayoutLoader::CheckNode(const json& node, const std::string& path, const std::string& names,
                               std::vector<std::string>& errors, std::string_view source, const json& root) const {
    const std::string prefix = fmt::format("{}: {}", source, path);
    if (!node.is_object()) {
        errors.push_back(fmt::format("{}: expected an object (a node), got {}", prefix, JsonExcerpt(node)));
        // Nothing inside can be checked when the node is not an object.
        return;
    }
    std::string name;
    // Keeps the parent's names when the node's own name is bad, so later messages still tell where
    // it is. A name may not contain '/', because paths are split at it.
    std::string nodeNames = names;
    if (!node.contains("name")) {
        errors.push_back(fmt::format("{}.name{}: missing (every node needs a name)", prefix,
                                     names.empty() ? "" : fmt::format(" (under '{}')", names)));
    } else if (!node["name"].is_string() || node["name"].get<std::string>().empty() ||
               node["name"].get<std::string>().find('/') != std::string::npos) {
        errors.push_back(fmt::format("{}.name: expected a non-empty text without '/', got {}", prefix, JsonExcerpt(node["name"])));
    } else {
        name = node["name"].get<std::string>();
        nodeNames = names.empty() ? name : names + "/" + name;
    }
    const std::string nodeSuffix = fmt::format(" (node '{}')", nodeNames);

    // Takes the node's values so that the readers can run, and is then thrown away.
    RectTransform scratchRect;
    UiFieldReader nr(node, prefix, nodeSuffix, errors);
    bool active = true;
    std::string ignored;
    // Marks "name" as read; its value was dealt with above.
    nr.String("name", ignored);
    ReadNode(nullptr, scratchRect, nr, active);
    nr.ReportUnknown({"components", "children"});

    if (node.contains("components")) {
        const json& comps = node["components"];
        if (!comps.is_array()) {
            errors.push_back(fmt::format("{}.components{}: expected an array", prefix, nodeSuffix));
        } else {
            // A type may appear once per node. A second one is reported, but its fields are still
            // checked.
            std::set<std::string> seen;
            for (size_t i = 0; i < comps.size(); ++i) {
                const json& c = comps[i];
                const std::string cpath = fmt::format("{}.components[{}]", prefix, i);
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    errors.push_back(fmt::format("{}.type{}: missing (every component needs a \"type\")", cpath, nodeSuffix));
                    continue;
                }
                const std::string type = c["type"].get<std::string>();
                auto it = types_.find(type);
                if (it == types_.end()) {
                    std::string known;
                    // The message lists the registered types, so an author can spot a misspelling.
                    for (const auto& [k, v] : types_) known += (known.empty() ? "" : ", ") + k;
                    errors.push_back(fmt::format("{}.type{}: unknown component type \"{}\" (known: {})", cpath,
                                                 nodeSuffix, type, known));
                    continue;
                }
                if (!seen.insert(type).second)
                    errors.push_back(fmt::format("{}.type{}: a second {} on one node", cpath, nodeSuffix, type));
                // A throwaway component of the right type starts with its defaults, so range
                // checks see the same values as they would in the real build.
                auto scratch = it->second.scratch();
                UiFieldReader cr(c, cpath, fmt::format(" (node '{}', {})", nodeNames, type), errors);
                it->second.apply(*scratch, cr);
                cr.ReportUnknown({"type"});
                // Filled while apply ran, so this has to come after it. Paths are followed from
                // the node that holds the component, the same starting point as in the link step.
                for (const auto& ref : cr.paths())
                    if (!FindJsonPath(node, ref.path))
                        cr.Error(ref.field, fmt::format("no child at path \"{}\" below this node", ref.path));
            }
        }
    }
    if (node.contains("children")) {
        const json& kids = node["children"];
        if (!kids.is_array()) {
            errors.push_back(fmt::format("{}.children{}: expected an array", prefix, nodeSuffix));
        } else {
            // Sibling names must differ because paths pick children by name: of two rows called
            // "Row", FindJsonPath reaches only the first.
            std::set<std::string> names2;
            for (size_t i = 0; i < kids.size(); ++i) {
                if (kids[i].is_object() && kids[i].contains("name") && kids[i]["name"].is_string() &&
                    !names2.insert(kids[i]["name"].get<std::string>()).second)
                    errors.push_back(fmt::format("{}.children[{}].name{}: \"{}\" is used twice among siblings", prefix,
                                                 i, nodeSuffix, kids[i]["name"].get<std::string>()));
                // Passes path and not prefix, since each call puts the source in front itself.
                CheckNode(kids[i], fmt::format("{}.children[{}]", path, i), nodeNames, errors, source, root);
            }
        }
    }
}

// An empty result means that the layout may be built. Build relies on this, because BuildNode
// reads names and types without checking them.
std::vector<std::string> UiLayoutLoader::Validate(const json& layout, std::string_view source) const {
    std::vector<std::string> errors;
    CheckNode(layout, "root", "", errors, source, layout);
    return errors;
}

// ------------------------------------------------------------ building

struct UiLayoutLoader::Pending {
    // Work put off until the whole tree exists. A null type marks an image that asks for its
    // native size; otherwise type holds the link function to run. entry points into the caller's
    // JSON, which must stay alive and unchanged until the list has been worked through.
    Component* component;
    const TypeEntry* type;
    const json* entry;
    GameObject* object;
};

// Creates the object, its rectangle, its components and then its children, and adds to links what
// has to wait. It needs a layout that passed Validate: a missing name or an unknown type is not
// handled here. active hands the node's flag back, which matters for the root, as Build applies
// that one at the end.
GameObject& UiLayoutLoader::BuildNode(const json& node, GameObject* parent, Scene* scene, std::vector<Pending>& links,
                                      const std::string& path, bool root, bool& active) const {
    const std::string name = node["name"].get<std::string>();
    // Either parent or scene is set. Children always come with a parent, so they pass no scene.
    GameObject& g = parent ? parent->CreateChild(name) : scene->CreateObject(name);
    // The root stays inactive while it is built, so that no component wakes
    // before the whole tree and its links exist.
    if (root) g.SetActive(false);
    RectTransform& rt = g.AddComponent<RectTransform>();
    // Messages gathered here are dropped, since checking has read the same fields by the same
    // functions and found no error.
    std::vector<std::string> ignored;
    UiFieldReader nr(node, path, "", ignored);
    active = true;
    ReadNode(&g, rt, nr, active);
    // Other nodes can be switched off at once, but the root is off already and its flag is left to
    // Build.
    if (!active && !root) g.SetActive(false);
    if (node.contains("components")) {
        for (const json& c : node["components"]) {
            const TypeEntry& type = types_.find(c["type"].get<std::string>())->second;
            Component& comp = type.add(g);
            UiFieldReader cr(c, path, "", ignored);
            type.apply(comp, cr);
            // An image with nativeSize is queued with a null type. This is separate from the link
            // entry below, so a component could have both.
            if (auto* img = dynamic_cast<Image*>(&comp); img && c.value("nativeSize", false)) links.push_back({img, nullptr, &c, &g});
            if (type.link) links.push_back({&comp, &type, &c, &g});
        }
    }
    if (node.contains("children"))
        for (const json& child : node["children"]) {
            bool childActive = true;
            // The call applies the child's flag itself, so childActive is not used afterwards.
            BuildNode(child, &g, nullptr, links, path, false, childActive);
        }
    return g;
}

UiLayoutResult UiLayoutLoader::LoadJson(const json& layout, std::string_view source, GameObject& parent) const {
    return Build(layout, source, &parent, nullptr);
}

UiLayoutResult UiLayoutLoader::LoadJson(const json& layout, std::string_view source, Scene& scene) const {
    return Build(layout, source, nullptr, &scene);
}

// Checks the layout, builds the tree, links it, sets native sizes and switches the root on, in
// that order. With any error it logs them all and returns before creating an object, so a faulty
// layout leaves the scene as it was and the result without a root.
UiLayoutResult UiLayoutLoader::Build(const json& layout, std::string_view source, GameObject* parent,
                                     Scene* scene) const {
    UiLayoutResult result;
    result.errors = Validate(layout, source);
    if (!result.errors.empty()) {
        for (const auto& e : result.errors) Log::Error("ui layout: {}", e);
        return result;
    }
    // Built inactive, linked, then switched to the layout's own active flag.
    std::vector<Pending> links;
    bool rootActive = true;
    GameObject& root = BuildNode(layout, parent, scene, links, std::string(source), true, rootActive);
    std::vector<std::string> ignored;
    for (const Pending& p : links) {
        // Links run in a pass of their own, after the last node is built, so a path can lead to
        // any object below the component's node. This reader gets p.object, without which Object
        // finds nothing.
        if (!p.type) continue;
        UiFieldReader r(*p.entry, std::string(source), "", ignored, p.object);
        p.type->link(*p.component, r);
    }
    // An unknown sprite is only a warning: the image keeps its size and the layout still loads.
    for (const Pending& p : links)
        if (!p.type)
            if (auto* img = dynamic_cast<Image*>(p.component); img && !img->SetNativeSize())
                Log::Warn("ui layout {}: '{}' asks for the native size of unknown sprite '{}'", source,
                          p.object->Path(), img->sprite);
    // Comes last, so components wake with their fields and links in place. A layout with "active":
    // false at its root stays off.
    root.SetActive(rootActive);
    result.root = &root;
    return result;
}

namespace {
// Parses a layout text; on failure `errors` gets the reason.
bool ParseLayout(std::string_view text, std::string_view source, json& layout, std::vector<std::string>& errors) {
    // Logs its own failure, because the load stops here and never reaches the logging in Build.
    std::string why;
    if (!ParseJsonText(text, layout, why)) {
        errors.push_back(fmt::format("{}: {}", source, why));
        Log::Error("ui layout: {}", errors.back());
        return false;
    }
    return true;
}

// Reports a file that cannot be read in the same form as a parse error, with the file's path in
// front.
bool ReadLayoutFile(const std::filesystem::path& file, std::string& text, std::vector<std::string>& errors) {
    std::string why;
    if (!ReadTextFile(file, text, why)) {
        errors.push_back(fmt::format("{}: {}", file.string(), why));
        Log::Error("ui layout: {}", errors.back());
        return false;
    }
    return true;
}
}  // namespace

// r is returned only when parsing fails, with the reason in its errors. Otherwise the result comes
// from LoadJson, and layout lives until the build and its links are done.
UiLayoutResult UiLayoutLoader::LoadString(std::string_view text, std::string_view source, GameObject& parent) const {
    UiLayoutResult r;
    json layout;
    if (!ParseLayout(text, source, layout, r.errors)) return r;
    return LoadJson(layout, source, parent);
}

UiLayoutResult UiLayoutLoader::LoadString(std::string_view text, std::string_view source, Scene& scene) const {
    UiLayoutResult r;
    json layout;
    if (!ParseLayout(text, source, layout, r.errors)) return r;
    return LoadJson(layout, source, scene);
}

// Each loader hands on to the next: file to text, text to JSON, JSON to Build. The file's path
// becomes the source, so later errors start with it.
UiLayoutResult UiLayoutLoader::LoadFile(const std::filesystem::path& file, GameObject& parent) const {
    UiLayoutResult r;
    std::string text;
    if (!ReadLayoutFile(file, text, r.errors)) return r;
    return LoadString(text, file.string(), parent);
}

UiLayoutResult UiLayoutLoader::LoadFile(const std::filesystem::path& file, Scene& scene) const {
    UiLayoutResult r;
    std::string text;
    // Stops before parsing when the file cannot be read, so the caller gets the read error alone.
    if (!ReadLayoutFile(file, text, r.errors)) return r;
    return LoadString(text, file.string(), scene);
}

}  // namespace tb
